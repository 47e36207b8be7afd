// The `engine` library gathers every engine module; this unit carries its version text.
namespace engine {
const char* EngineVersion() { return "0.1.0"; }
}  // namespace engine
