// The floor of a frame's geometry: as many triangles as the game draws in a
// frame, in 8 draws, lit and depth-tested in the game's window, paced as the
// game paces its frames. The triangles are the game's kind: closed round
// bodies of 720 triangles (a sphere of 24 segments) standing in rows along a
// track seen from behind and above, as the crowds and the bystanders of a
// level stand. bench.sh passes the game's own count of triangles a frame, so
// that the floor follows what the game draws.
//
//   floor_triangles [--frames N] [--triangles T] [--draws D]

#include "FloorWindow.h"
#include "FrameLoop.h"

#include <epoxy/gl.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSegments = 24;
constexpr int kRings = 15;  // 24 segments * 15 rings * 2 = 720 triangles a body
constexpr float kPi = 3.14159265358979f;

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProjection;
out vec3 vNormal;
void main() {
    vNormal = aNormal;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
})";

const char* const kFragmentShader = R"(#version 330 core
in vec3 vNormal;
uniform vec3 uLightDirection;
out vec4 fragColor;
void main() {
    float light = max(dot(normalize(vNormal), -uLightDirection), 0.0);
    fragColor = vec4(vec3(0.8, 0.5, 0.3) * (0.35 + 0.65 * light), 1.0);
})";

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
};

// One round body at `centre`: rings from pole to pole, two triangles a
// segment between rings, wound counter-clockwise seen from outside.
void AddBody(glm::vec3 centre, float radius, std::vector<Vertex>& vertices,
             std::vector<GLuint>& indices) {
    const auto first = static_cast<GLuint>(vertices.size());
    for (int ring = 0; ring <= kRings; ++ring) {
        const float polar = kPi * static_cast<float>(ring) / kRings;
        for (int segment = 0; segment <= kSegments; ++segment) {
            const float around = 2.f * kPi * static_cast<float>(segment) / kSegments;
            const glm::vec3 normal(std::sin(polar) * std::cos(around), std::cos(polar),
                                   std::sin(polar) * std::sin(around));
            vertices.push_back({centre + radius * normal, normal});
        }
    }
    constexpr GLuint kRow = kSegments + 1;
    for (GLuint ring = 0; ring < kRings; ++ring) {
        for (GLuint segment = 0; segment < kSegments; ++segment) {
            const GLuint a = first + ring * kRow + segment;
            const GLuint b = a + kRow;
            indices.insert(indices.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    }
}

// Bodies in rows along the track until `triangles` are made; the last body
// is cut short so that the count is exact.
void BuildCrowd(long triangles, std::vector<Vertex>& vertices, std::vector<GLuint>& indices) {
    constexpr int kAcross = 5;
    for (int body = 0; static_cast<long>(indices.size() / 3) < triangles; ++body) {
        const float x = -4.f + 2.f * static_cast<float>(body % kAcross);
        const int rowIndex = body / kAcross;
        const float z = 1.5f * static_cast<float>(rowIndex);
        AddBody({x, 0.6f, z}, 0.5f, vertices, indices);
    }
    indices.resize(static_cast<std::size_t>(triangles) * 3);
}

GLuint Compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "Can not compile a floor shader: %s\n", log);
    }
    return shader;
}

GLuint LinkProgram() {
    const GLuint program = glCreateProgram();
    const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    return ok ? program : 0;
}

// The crowd on the GPU, drawn as `draws` ranges of its indices.
class Crowd {
public:
    Crowd(long triangles, long draws) : draws_(std::max(draws, 1L)) {
        std::vector<Vertex> vertices;
        std::vector<GLuint> indices;
        BuildCrowd(triangles, vertices, indices);
        indexCount_ = static_cast<GLsizei>(indices.size());
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &vertices_);
        glBindBuffer(GL_ARRAY_BUFFER, vertices_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                     vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &indices_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        // GL takes the offset into the bound buffer as a pointer.
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              // NOLINTNEXTLINE(performance-no-int-to-ptr)
                              reinterpret_cast<const void*>(sizeof(glm::vec3)));
    }
    ~Crowd() {
        glDeleteBuffers(1, &indices_);
        glDeleteBuffers(1, &vertices_);
        glDeleteVertexArrays(1, &vao_);
    }
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    // Answers the triangles drawn.
    long Draw() const {
        glBindVertexArray(vao_);
        const GLsizei triangles = indexCount_ / 3;
        for (long d = 0; d < draws_; ++d) {
            const GLsizei from = static_cast<GLsizei>(triangles * d / draws_) * 3;
            const GLsizei to = static_cast<GLsizei>(triangles * (d + 1) / draws_) * 3;
            // GL takes the offset into the bound buffer as a pointer.
            glDrawElements(GL_TRIANGLES, to - from, GL_UNSIGNED_INT,
                           // NOLINTNEXTLINE(performance-no-int-to-ptr)
                           reinterpret_cast<const void*>(from * sizeof(GLuint)));
        }
        return triangles;
    }

private:
    long draws_ = 1;
    GLsizei indexCount_ = 0;
    GLuint vao_ = 0, vertices_ = 0, indices_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const long frames = Floor::Option(argc, argv, "--frames", 600);
    const long triangles = Floor::Option(argc, argv, "--triangles", 79'600);
    const long draws = Floor::Option(argc, argv, "--draws", 8);
    Floor::Window window;
    if (!window.IsOpen())
        return 1;
    const GLuint program = LinkProgram();
    if (program == 0)
        return 1;
    const Crowd crowd(triangles, draws);
    int width = 0;
    int height = 0;
    window.DrawableSize(width, height);
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    const glm::mat4 viewProjection =
        glm::perspective(glm::radians(60.f), aspect, 0.3f, 200.f) *
        glm::lookAt(glm::vec3(0, 7, -9), glm::vec3(0, 0, 14), glm::vec3(0, 1, 0));
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    const glm::vec3 light = glm::normalize(glm::vec3(0.3f, -1.f, 0.5f));
    glUniform3f(glGetUniformLocation(program, "uLightDirection"), light.x, light.y, light.z);
    const int result = Floor::RunFrames(window, frames, draws, [&] {
        glViewport(0, 0, width, height);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glClearColor(0.53f, 0.75f, 0.93f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return crowd.Draw();
    });
    glDeleteProgram(program);
    return result;
}
