/*
 * Builds a GL program from two sources: each stage is compiled, then both are linked, and a
 * failure at either step is thrown with the driver's log. The object owns the program id, so it
 * needs a current GL context from construction to destruction.
 */
#include "render_gl/GlProgram.h"

#include <stdexcept>
#include <vector>

namespace engine {
namespace {

std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // Holds at least one zero byte, so an object without a log gives an empty string.
  std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
  if (isProgram)
    glGetProgramInfoLog(object, length, nullptr, text.data());
  else
    glGetShaderInfoLog(object, length, nullptr, text.data());
  return text.data();
}

GLuint Compile(GLenum stage, const char* source, const std::string& name) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // The log belongs to the shader and must be read before the delete.
    const std::string log = InfoLog(shader, false);
    glDeleteShader(shader);
    throw std::runtime_error("shader " + name + " does not compile: " + log);
  }
  return shader;
}

}  // namespace

GlProgram::GlProgram(const char* vertexSource, const char* fragmentSource, std::string name) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, name);
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, name);
  m_id = glCreateProgram();
  glAttachShader(m_id, vs);
  glAttachShader(m_id, fs);
  glLinkProgram(m_id);
  // Attached shaders are just marked here; GL frees them when the program goes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(m_id, GL_LINK_STATUS, &ok);
  if (!ok) {
    const std::string log = InfoLog(m_id, true);
    // A constructor that throws gets no destructor call, so the program is deleted here.
    glDeleteProgram(m_id);
    m_id = 0;
    throw std::runtime_error("shader " + name + " does not link: " + log);
  }
}

GlProgram::~GlProgram() {
  if (m_id) glDeleteProgram(m_id);
}

GLint GlProgram::StorageBlockBinding(const char* blockName) const {
  const GLuint index = glGetProgramResourceIndex(m_id, GL_SHADER_STORAGE_BLOCK, blockName);
  if (index == GL_INVALID_INDEX) return -1;
  // Asks for the binding the linked program holds, so callers need not repeat the number written
  // in the shader.
  const GLenum prop = GL_BUFFER_BINDING;
  GLint binding = -1;
  glGetProgramResourceiv(m_id, GL_SHADER_STORAGE_BLOCK, index, 1, &prop, 1, nullptr, &binding);
  return binding;
}

}  // namespace engine
