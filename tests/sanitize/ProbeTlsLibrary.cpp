// A library with thread-local storage for SanitizerProbe's dynamic-tls case. Opened with dlopen,
// its storage is dynamic: glibc allocates each thread's block of it (with malloc) at that
// thread's first use.
extern "C" void** SanitizerProbeSlot() {
  static thread_local void* slot = nullptr;
  return &slot;
}
