#pragma once

#include <GL/glew.h>

#include <string>

namespace engine {

// A linked GLSL program from a vertex and a fragment source. A compile or link failure throws
// std::runtime_error with the driver's log, so a broken shader stops the window at once.
class GlProgram {
 public:
  GlProgram(const char* vertexSource, const char* fragmentSource, std::string name);
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  GLuint id() const { return m_id; }
  // -1 for a uniform the program does not use.
  GLint Uniform(const char* name) const { return glGetUniformLocation(m_id, name); }
  // The binding point of a shader storage block by its name; -1 when absent.
  GLint StorageBlockBinding(const char* blockName) const;

 private:
  GLuint m_id = 0;
};

}  // namespace engine
