/*
 * Draws the scene with OpenGL in two stages: calls during a frame only collect, and OnEndFrame
 * issues them as opaque meshes, then instanced items, then see-through surfaces. OnBeginFrame
 * clears the window and the lists, and OnBeginRenderers sets the camera against which
 * OnDrawRenderer culls and sorts draws into lists. Meshes are uploaded on first use and again when
 * their version changes. Small caches of the bound program, vertex array, camera and material skip
 * repeated GL calls and must be forgotten whenever other code may have changed that state.
 * RenderToTexture borrows the same machinery and restores the frame's state afterwards.
 */
#include "render_gl/GlRenderBackend.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

// Scene meshes: one model matrix per draw, a directional light, ambient and emission.
constexpr const char* kSceneVertex = R"(#version 430 core
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
out vec3 vNormal;
void main() {
  vNormal = mat3(uModel) * inNormal;
  gl_Position = uViewProjection * uModel * vec4(inPosition, 1.0);
}
)";

// Items: the pose of instance gl_InstanceID from the three storage buffers. Elements are
// tightly packed floats: 3 per position, 3 per rotation (angles in radians, turned about z,
// then x, then y, as the item holders lay them out), 1 per uniform scale.
constexpr const char* kItemVertex = R"(#version 430 core
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(std430, binding = 0) readonly buffer positionBuffer { float positions[]; };
layout(std430, binding = 1) readonly buffer rotationBuffer { float rotations[]; };
layout(std430, binding = 2) readonly buffer scaleBuffer { float scales[]; };
uniform mat4 uViewProjection;
out vec3 vNormal;
mat3 Rotation(vec3 a) {
  float cx = cos(a.x), sx = sin(a.x), cy = cos(a.y), sy = sin(a.y);
  float cz = cos(a.z), sz = sin(a.z);
  // Columns of Ry * Rx * Rz.
  mat3 rx = mat3(1.0, 0.0, 0.0, 0.0, cx, sx, 0.0, -sx, cx);
  mat3 ry = mat3(cy, 0.0, -sy, 0.0, 1.0, 0.0, sy, 0.0, cy);
  mat3 rz = mat3(cz, sz, 0.0, -sz, cz, 0.0, 0.0, 0.0, 1.0);
  return ry * rx * rz;
}
void main() {
  int i = gl_InstanceID;
  vec3 position = vec3(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]);
  mat3 rotation = Rotation(vec3(rotations[3 * i], rotations[3 * i + 1], rotations[3 * i + 2]));
  vNormal = rotation * inNormal;
  gl_Position = uViewProjection * vec4(position + rotation * (inPosition * scales[i]), 1.0);
}
)";

// Shared by both vertex shaders. The fill term runs from 0 for normals pointing down to 1 for up.
// A surface facing down gets 0.35 of its colour, one facing straight up about 1.01: 0.35 + 0.15 +
// 0.6 * 0.85. Emission adds more of the same colour, and alpha passes through for blending.
constexpr const char* kLitFragment = R"(#version 430 core
in vec3 vNormal;
uniform vec4 uColor;
uniform float uEmission;
out vec4 outColor;
void main() {
  vec3 n = normalize(vNormal);
  vec3 light = normalize(vec3(0.35, 0.85, -0.4));
  float diffuse = max(dot(n, light), 0.0);
  float fill = 0.5 + 0.5 * n.y;
  vec3 lit = uColor.rgb * (0.35 + 0.15 * fill + 0.6 * diffuse);
  outColor = vec4(lit + uColor.rgb * uEmission * 0.35, uColor.a);
}
)";

// Per-vertex normals averaged from the faces, for meshes that come without normals.
std::vector<Vector3> FaceNormals(const Mesh& mesh) {
  std::vector<Vector3> normals(mesh.vertices().size(), Vector3(0.0f));
  const auto& v = mesh.vertices();
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const SubMeshDescriptor d = mesh.GetSubMesh(s);
    // Whole triangles only: with 7 indices the loop runs at 0 and 3 and leaves the seventh out.
    for (uint32_t i = 0; i + 2 < d.indexCount; i += 3) {
      // The indices are relative to the submesh's base vertex, which is added here just as the
      // draw call adds it.
      const uint32_t a = mesh.indices()[d.indexStart + i] + d.baseVertex;
      const uint32_t b = mesh.indices()[d.indexStart + i + 1] + d.baseVertex;
      const uint32_t c = mesh.indices()[d.indexStart + i + 2] + d.baseVertex;
      // Not normalized on purpose of weighting: the cross product's length is twice the triangle's
      // area, so large faces count more and a degenerate one adds nothing.
      const Vector3 n = glm::cross(v[b] - v[a], v[c] - v[a]);
      normals[a] += n;
      normals[b] += n;
      normals[c] += n;
    }
  }
  // A vertex no triangle uses, or whose faces cancel out, has a zero sum. Normalizing that would
  // divide by zero, so it points up instead.
  for (auto& n : normals) n = glm::length(n) > 0.0f ? glm::normalize(n) : Vector3(0, 1, 0);
  return normals;
}

}  // namespace

// Looks the uniform locations up once instead of at each draw. The item shader has no uModel, so
// its `model` is -1; DrawInstanced does not set it.
GlRenderBackend::LitProgram GlRenderBackend::MakeLitProgram(const char* vertex, const char* name) {
  LitProgram p;
  p.program = std::make_unique<GlProgram>(vertex, kLitFragment, name);
  p.viewProjection = p.program->Uniform("uViewProjection");
  p.model = p.program->Uniform("uModel");
  p.color = p.program->Uniform("uColor");
  p.emission = p.program->Uniform("uEmission");
  return p;
}

GlRenderBackend::GlRenderBackend()
    : m_scene(MakeLitProgram(kSceneVertex, "scene")), m_item(MakeLitProgram(kItemVertex, "item")) {
  // The binding points come from the linked program, so DrawInstanced follows the shader if its
  // numbers change.
  m_positionBinding = m_item.program->StorageBlockBinding("positionBuffer");
  m_rotationBinding = m_item.program->StorageBlockBinding("rotationBuffer");
  m_scaleBinding = m_item.program->StorageBlockBinding("scaleBuffer");
  m_opaque.reserve(256);
  m_pending.reserve(64);
  m_transparent.reserve(64);
  m_lastInstancedArgs.reserve(64);
  glEnable(GL_DEPTH_TEST);
}

// Deletes GL objects, so the context must still be current. The two programs free themselves as
// members.
GlRenderBackend::~GlRenderBackend() {
  for (auto& [id, b] : m_buffers) glDeleteBuffers(1, &b.id);
  for (auto& [id, m] : m_meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vertices);
    glDeleteBuffers(1, &m.indices);
  }
  // RenderToTexture creates the framebuffer, texture and depth buffer together, so one test covers
  // the three.
  if (m_targetFramebuffer) {
    glDeleteFramebuffers(1, &m_targetFramebuffer);
    glDeleteTextures(1, &m_targetColor);
    glDeleteRenderbuffers(1, &m_targetDepth);
  }
}

// Just stores the size, at least 1 by 1; GL gets it at the next OnBeginFrame or at the end of
// RenderToTexture.
void GlRenderBackend::SetViewport(int width, int height) {
  m_width = width > 0 ? width : 1;
  m_height = height > 0 ? height : 1;
}

void GlRenderBackend::OnCreateBuffer(GraphicsBuffer buffer, BufferFormat format, uint32_t count) {
  GpuBuffer b;
  b.elementSize = ElementSize(format);
  glGenBuffers(1, &b.id);
  // A UInt32 buffer of exactly kIndirectArgsCount elements is taken for draw arguments. The target
  // matters for this first binding alone: a GL buffer can later be bound to any target, as
  // OnSetData and ReadArgs do.
  const GLenum target = format == BufferFormat::UInt32 && count == kIndirectArgsCount
                            ? GL_DRAW_INDIRECT_BUFFER
                            : GL_SHADER_STORAGE_BUFFER;
  glBindBuffer(target, b.id);
  // Reserves the storage without filling it; the contents are undefined until OnSetData writes
  // them.
  glBufferData(target, static_cast<GLsizeiptr>(b.elementSize * count), nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(target, 0);
  m_buffers[buffer.id] = b;
}

void GlRenderBackend::OnSetData(GraphicsBuffer buffer, const void* data, uint32_t startElement,
                                uint32_t count) {
  const auto it = m_buffers.find(buffer.id);
  if (it == m_buffers.end() || count == 0) return;
  // The copy target is used so that no binding a draw relies on is disturbed. Offsets turn from
  // elements into bytes: with 12-byte elements, start 10 and count 2 write bytes 120 to 143. The
  // range must lie within the size given at creation.
  glBindBuffer(GL_COPY_WRITE_BUFFER, it->second.id);
  glBufferSubData(GL_COPY_WRITE_BUFFER,
                  static_cast<GLintptr>(it->second.elementSize * startElement),
                  static_cast<GLsizeiptr>(it->second.elementSize * count), data);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

void GlRenderBackend::OnReleaseBuffer(GraphicsBuffer buffer) {
  const auto it = m_buffers.find(buffer.id);
  if (it == m_buffers.end()) return;
  glDeleteBuffers(1, &it->second.id);
  m_buffers.erase(it);
}

// Gives 0 for an unknown or released buffer, which GL reads as no buffer; DrawInstanced skips a
// draw whose arguments give 0.
GLuint GlRenderBackend::BufferId(GraphicsBuffer buffer) const {
  const auto it = m_buffers.find(buffer.id);
  return it == m_buffers.end() ? 0 : it->second.id;
}

// Reads back from the GPU, which can wait for pending work, so it is no call for a hot path. An
// unknown buffer is read as zeros.
IndirectDrawArgs GlRenderBackend::ReadArgs(GraphicsBuffer args) const {
  std::array<uint32_t, kIndirectArgsCount> values{};
  if (const GLuint id = BufferId(args)) {
    glBindBuffer(GL_COPY_READ_BUFFER, id);
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, sizeof(values), values.data());
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
  }
  return IndirectDrawArgs::FromArray(values);
}

void GlRenderBackend::OnBeginFrame() {
  m_stats = {};
  m_pending.clear();
  // The items drawn last frame may be gone now.
  m_lastPending.clear();
  m_transparent.clear();
  m_hasCamera = false;
  glViewport(static_cast<GLint>(viewOffset.x), static_cast<GLint>(viewOffset.y), m_width, m_height);
  // The scissor test and the depth mask also limit glClear, so both are reset before the clear;
  // otherwise part of the window or the old depth would remain.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Keeps pointers to the mesh and material, not copies. They must stay alive through OnEndFrame
// and, because the list is kept for RenderToTexture, until the next OnBeginFrame. The submesh
// index and bounds are not used: the index range comes from the argument buffer, and items are not
// culled.
void GlRenderBackend::OnDrawMeshInstancedIndirect(const Mesh& mesh, int, const Material& material,
                                                  const InstanceBuffers& buffers,
                                                  GraphicsBuffer args, const Bounds&) {
  // Issued with the scene's camera once the scene is drawn (the late update comes first).
  m_pending.push_back({&mesh, &material, buffers, args});
}

// A null camera makes OnDrawRenderer drop its draws and OnEndFrame issue none, leaving the cleared
// window.
void GlRenderBackend::OnBeginRenderers(const Camera* camera) {
  m_hasCamera = camera != nullptr;
  m_opaque.clear();
  ForgetBindings();
  if (!camera) return;
  m_view = camera->worldToCameraMatrix();
  m_projection = camera->projectionMatrix();
  // The frustum is taken from this product, so it must be computed first.
  m_viewProjection = m_projection * m_view;
  m_frustum = Frustum(m_viewProjection);
  if (const Transform* t = camera->transform()) m_cameraPosition = t->position();
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
}

// Clears what the backend believes is bound, so that the next draw sets it again. The camera flags
// go too: a program keeps its uniform values, but they may belong to an earlier camera.
void GlRenderBackend::ForgetBindings() {
  m_boundProgram = 0;
  m_boundVao = 0;
  for (LitProgram* p : {&m_scene, &m_item}) {
    p->cameraSet = false;
    p->material = nullptr;
  }
}

// Must run before SetMaterial and other uniform calls, since glUniform writes to the current
// program. The camera matrix is sent once per program and pass, at the first use after
// ForgetBindings.
void GlRenderBackend::Use(LitProgram& program) {
  const GLuint id = program.program->id();
  if (m_boundProgram != id) {
    glUseProgram(id);
    m_boundProgram = id;
  }
  if (!program.cameraSet) {
    glUniformMatrix4fv(program.viewProjection, 1, GL_FALSE, glm::value_ptr(m_viewProjection));
    program.cameraSet = true;
  }
}

void GlRenderBackend::BindVertexArray(GLuint vao) {
  if (m_boundVao == vao) return;
  glBindVertexArray(vao);
  m_boundVao = vao;
}

// The last material is remembered per program because uniform values are too: switching from scene
// to items and back loses neither. The comparison is by address, so a material edited during a
// pass would go unnoticed.
void GlRenderBackend::SetMaterial(LitProgram& program, const Material& material) {
  // A material's values cannot change while a pass draws (no game code runs in between).
  if (program.material == &material) return;
  const Color& c = material.color();
  glUniform4f(program.color, c.r, c.g, c.b, c.a);
  glUniform1f(program.emission, material.GetFloat("_Emission"));
  program.material = &material;
}

// Returns the mesh's GPU copy, made or refreshed as needed, or null for a mesh without vertices or
// indices. Entries are keyed by instance id and stay until the backend is destroyed.
const GlRenderBackend::GpuMesh* GlRenderBackend::Upload(const Mesh& mesh) {
  if (mesh.vertexCount() == 0 || mesh.indices().empty()) return nullptr;
  GpuMesh& m = m_meshes[mesh.instanceId()];
  // An unchanged version means the buffers still match. After a change the same GL objects are
  // refilled, so the vertex array's id stays valid.
  if (m.vao && m.version == mesh.version()) return &m;
  if (!m.vao) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vertices);
    glGenBuffers(1, &m.indices);
  }
  // The mesh's normals are used only if there is one per vertex; a shorter list would be read past
  // its end below.
  const std::vector<Vector3> normals =
      mesh.normals().size() == mesh.vertices().size() ? mesh.normals() : FaceNormals(mesh);
  std::vector<float> interleaved;
  interleaved.reserve(mesh.vertices().size() * 6);
  for (size_t i = 0; i < mesh.vertices().size(); ++i) {
    const Vector3& p = mesh.vertices()[i];
    const Vector3& n = normals[i];
    interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
  }
  // Bound before the buffers, because a vertex array records the index buffer binding and the
  // attribute layout made while it is bound.
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
               interleaved.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(uint32_t)),
               mesh.indices().data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<const void*>(3 * sizeof(float)));
  glBindVertexArray(0);
  // The upload changed the binding behind BindVertexArray's back. Without this reset, a following
  // bind of the array cached earlier would be skipped and the draw would run with none bound.
  m_boundVao = 0;
  m.version = mesh.version();
  return &m;
}

// Issues no GL calls: it filters the draw and files it for later. The order stored with an opaque
// draw is its place of arrival, which DrawOpaque uses to break ties.
void GlRenderBackend::OnDrawRenderer(const RendererDraw& draw) {
  if (!m_hasCamera || !draw.mesh || !draw.material) return;
  if (draw.mesh->vertexCount() == 0 || draw.mesh->indices().empty()) return;
  // The mesh's local bounds are moved into world space first, as the frustum is in world space.
  // Culled draws are counted apart from drawn ones.
  if (cullOutsideView &&
      !m_frustum.Intersects(draw.mesh->bounds().Transformed(draw.localToWorld))) {
    ++m_stats.sceneCulled;
    return;
  }
  // See-through surfaces (area lock covers) go after everything opaque, blended.
  if (draw.material->color().a < 1.0f)
    m_transparent.push_back(draw);
  else
    m_opaque.push_back({draw, static_cast<int>(m_opaque.size())});
}

// Draws one submesh with whatever blend and depth state the caller has set, which is how opaque
// and see-through surfaces share it.
void GlRenderBackend::DrawScene(const RendererDraw& draw) {
  const GpuMesh* gpu = Upload(*draw.mesh);
  if (!gpu) return;
  Use(m_scene);
  SetMaterial(m_scene, *draw.material);
  glUniformMatrix4fv(m_scene.model, 1, GL_FALSE, glm::value_ptr(draw.localToWorld));
  const SubMeshDescriptor d = draw.mesh->GetSubMesh(draw.subMesh);
  BindVertexArray(gpu->vao);
  // The index offset is in bytes: an indexStart of 30 begins at byte 120 of the index buffer.
  glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(d.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(d.indexStart * sizeof(uint32_t)),
                           d.baseVertex);
  ++m_stats.sceneDraws;
}

void GlRenderBackend::DrawOpaque() {
  // Same mesh together, then same material: fewer vertex array and uniform changes. Keyed by
  // the objects' ids, then the scene's order, so that of two surfaces at the same depth the
  // same one wins in every run.
  std::sort(m_opaque.begin(), m_opaque.end(), [](const OpaqueDraw& a, const OpaqueDraw& b) {
    // Tuples compare from left to right: mesh 5, material 2, order 7 comes before mesh 5, material
    // 3, order 1.
    return std::tuple(a.draw.mesh->instanceId(), a.draw.material->instanceId(), a.order) <
           std::tuple(b.draw.mesh->instanceId(), b.draw.material->instanceId(), b.order);
  });
  for (const OpaqueDraw& opaque : m_opaque) DrawScene(opaque.draw);
  m_opaque.clear();
}

void GlRenderBackend::DrawInstanced(const PendingInstanced& draw) {
  // Uploading comes before BindVertexArray because it may leave no vertex array bound.
  const GpuMesh* gpu = Upload(*draw.mesh);
  const GLuint args = BufferId(draw.args);
  if (!gpu || !args) return;
  Use(m_item);
  SetMaterial(m_item, *draw.material);
  // The shader picks its pose from these buffers by instance number, so each must hold at least as
  // many elements as the arguments draw instances.
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, m_positionBinding, BufferId(draw.buffers.positions));
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, m_rotationBinding, BufferId(draw.buffers.rotations));
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, m_scaleBinding, BufferId(draw.buffers.scales));
  BindVertexArray(gpu->vao);
  glBindBuffer(GL_DRAW_INDIRECT_BUFFER, args);
  // The null pointer is byte offset 0 in the bound argument buffer. GL takes the index and
  // instance counts from there, so the CPU need not know them.
  glDrawElementsIndirect(GL_TRIANGLES, GL_UNSIGNED_INT, nullptr);
  ++m_stats.instancedDraws;
  m_lastInstancedArgs.push_back(draw.args);
}

// Runs last so that the covers blend over finished opaque surfaces and items. They are tested
// against depth but do not write it, so one cover does not cut out another behind it. They go in
// the order they arrived.
void GlRenderBackend::DrawTransparent() {
  if (m_transparent.empty()) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const RendererDraw& draw : m_transparent) DrawScene(draw);
  // Depth writes must be back on before later passes and clears, which rely on them.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Leaves no buffer, vertex array or program bound for GL code that runs afterwards, and drops the
// caches, which would otherwise name bindings that are gone.
void GlRenderBackend::FinishPass() {
  glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
  glBindVertexArray(0);
  glUseProgram(0);
  ForgetBindings();
}

void GlRenderBackend::OnEndFrame() {
  // Emptied first, so that after the frame it lists the argument buffers of the instanced draws
  // this frame issued, or none without a camera.
  m_lastInstancedArgs.clear();
  if (m_hasCamera) {
    DrawOpaque();
    for (const PendingInstanced& draw : m_pending) DrawInstanced(draw);
    DrawTransparent();
  }
  // The items are kept for RenderToTexture, which can draw them again until the next OnBeginFrame.
  // Swapping also hands the old list's memory back for reuse.
  m_lastPending.swap(m_pending);
  m_pending.clear();
  m_transparent.clear();
  m_opaque.clear();
  FinishPass();
  m_lastStats = m_stats;
}

// Renders the scene from another camera into a texture that the backend owns and reuses: the next
// call overwrites it, and the caller must not delete it. Gives 0 for an empty size or an
// incomplete framebuffer. Items appear when it is called between OnEndFrame and the next
// OnBeginFrame, which empties their list.
GLuint GlRenderBackend::RenderToTexture(const Camera& camera, int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  if (!m_targetFramebuffer) {
    glGenFramebuffers(1, &m_targetFramebuffer);
    glGenTextures(1, &m_targetColor);
    glGenRenderbuffers(1, &m_targetDepth);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, m_targetFramebuffer);
  // Storage is made anew only when the size changes; repeated calls at one size just draw.
  if (width != m_targetWidth || height != m_targetHeight) {
    glBindTexture(GL_TEXTURE_2D, m_targetColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter expects mipmaps, and this texture has none, so without a plain
    // filter it could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, m_targetDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_targetColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_targetDepth);
    m_targetWidth = width;
    m_targetHeight = height;
  }
  // Checked before any frame state is saved or changed, so unbinding the framebuffer is enough to
  // back out.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return 0;
  }
  // The window's frame keeps its counts, camera and draw lists.
  const FrameStats stats = m_stats;
  const std::vector<GraphicsBuffer> instancedArgs = m_lastInstancedArgs;
  const Matrix4 view = m_view;
  const Matrix4 projection = m_projection;
  const Matrix4 viewProjection = m_viewProjection;
  const Frustum frustum = m_frustum;
  const Vector3 cameraPosition = m_cameraPosition;
  const bool hasCamera = m_hasCamera;
  std::vector<RendererDraw> transparent;
  // Swapping with an empty list sets the frame's draws aside without copying and gives this pass
  // an empty list to fill.
  transparent.swap(m_transparent);
  std::vector<OpaqueDraw> opaque;
  opaque.swap(m_opaque);

  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  // Alpha is fixed at 1, so the texture's background is opaque whatever the window's clear colour
  // holds.
  glClearColor(clearColor.r, clearColor.g, clearColor.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Collects the renderers for this camera, so it has to come before the lists are drawn. The
  // passes then follow OnEndFrame's order.
  DrawRenderers(&camera, nullptr);
  DrawOpaque();
  for (const PendingInstanced& draw : m_lastPending) DrawInstanced(draw);
  DrawTransparent();
  m_transparent.clear();
  FinishPass();
  // Goes back to the window's framebuffer and viewport, not to another target the caller may have
  // had bound.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(static_cast<GLint>(viewOffset.x), static_cast<GLint>(viewOffset.y), m_width, m_height);

  // The saved values go back together: the pass has replaced the matrices, frustum and camera
  // flag, counted its own draws and appended to the argument list. Anything new that a pass
  // changes must be saved and restored here as well.
  m_transparent.swap(transparent);
  m_opaque.swap(opaque);
  m_stats = stats;
  m_lastInstancedArgs = instancedArgs;
  m_view = view;
  m_projection = projection;
  m_viewProjection = viewProjection;
  m_frustum = frustum;
  m_cameraPosition = cameraPosition;
  m_hasCamera = hasCamera;
  return m_targetColor;
}

}  // namespace engine
