// The smallest WebGL 2 page of the game's toolchain: one triangle, drawn once
// the wasm is in. The page test times its first frame beside the game's, on
// the same network, as the floor a first visit cannot go under.
#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

static const char* kVertex =
    "#version 300 es\n"
    "in vec2 p;\n"
    "void main() { gl_Position = vec4(p, 0.0, 1.0); }\n";
static const char* kFragment =
    "#version 300 es\n"
    "precision mediump float;\n"
    "out vec4 colour;\n"
    "void main() { colour = vec4(1.0, 0.8, 0.3, 1.0); }\n";

static GLuint Shader(GLenum kind, const char* text) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &text, 0);
  glCompileShader(shader);
  return shader;
}

static void Frame(void) {
  glClearColor(0.23f, 0.72f, 0.84f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

int main(void) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
      emscripten_webgl_create_context("#canvas", &attributes);
  emscripten_webgl_make_context_current(context);
  const GLuint program = glCreateProgram();
  glAttachShader(program, Shader(GL_VERTEX_SHADER, kVertex));
  glAttachShader(program, Shader(GL_FRAGMENT_SHADER, kFragment));
  glBindAttribLocation(program, 0, "p");
  glLinkProgram(program);
  glUseProgram(program);
  static const float kTriangle[] = {-0.6f, -0.5f, 0.6f, -0.5f, 0.0f, 0.6f};
  GLuint buffer;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof kTriangle, kTriangle, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, 0);
  Frame();
  // Marked as the game's page marks its own: once the first frame's drawing
  // has been handed to the browser.
  EM_ASM(window.suntanFirstFrame = performance.now());
  return 0;
}
