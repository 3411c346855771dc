/*
 * Draws camera views, particles and UI through OpenGL with shaders held here as text, and reads
 * the drawn picture back. Public methods that call GL open a DriverAllocations scope and lean on
 * Impl, which owns the GL objects. A frame runs from BeginFrame through a DrawView for each camera
 * to EndFrame, then DrawUI; BeginFrame sets the size, depth and culling state the later calls rely
 * on. Meshes and named textures are uploaded on first use and kept, while instances, billboards
 * and UI vertices are streamed afresh for their draws.
 */
#include "engine/render/GlRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/DriverAllocations.h"
#include "engine/render/GlShader.h"
#include "engine/render/Mesh.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Screenshot.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>

namespace Engine {
namespace {

// Shader bodies: GlShader adds the dialect's first lines.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aUvTransform;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Models are translate-rotate-scale, so dividing by the squared axis
    // scales gives the inverse-transpose direction without an inverse.
    vec3 scale2 = vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz),
                       dot(aModel2.xyz, aModel2.xyz));
    vNormal = mat3(model) * (aNormal / max(scale2, vec3(1e-8)));
    vWorld = world.xyz;
    vUv = aUv * aUvTransform.xy + aUvTransform.zw;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

// The light direction is the way the light travels, hence the negation; a face turned away from it
// gets ambient light alone. The fog's w is its density: at 0.01 and a distance of 100, exp(-1)
// keeps about 37% of the lit colour and the rest is fog.
constexpr const char* kMeshFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec4 uFog;
uniform float uFogOn;
out vec4 fragColor;
void main() {
    vec4 albedo = texture(uTexture, vUv) * vColor;
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    vec3 lit = albedo.rgb * (uAmbient + uLightColor * diffuse);
    if (uFogOn > 0.5) {
        float f = exp(-uFog.w * length(vWorld - uCameraPosition));
        lit = mix(uFog.rgb, lit, clamp(f, 0.0, 1.0));
    }
    fragColor = vec4(lit, albedo.a);
}
)";

// The corner is added after the view transform, so the quad faces the camera however the camera is
// turned. Corners run from -0.5 to 0.5, which makes the w of aCenterSize the full edge length.
constexpr const char* kBillboardVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCenterSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uView;
uniform mat4 uProjection;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec4 viewPosition = uView * vec4(aCenterSize.xyz, 1.0);
    viewPosition.xy += aCorner * aCenterSize.w;
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uProjection * viewPosition;
}
)";

// Rounds the square into a soft disc: the doubled length is 0 at the centre, 1 at the middle of an
// edge and about 1.41 at a corner. Alpha fades from 0.6 to 1, so the corners are discarded.
constexpr const char* kBillboardFragment = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float alpha = vColor.a * (1.0 - smoothstep(0.6, 1.0, length(vCorner) * 2.0));
    if (alpha < 0.01) discard;
    fragColor = vec4(vColor.rgb, alpha);
}
)";

// UI triangles come in drawable pixels; the shader maps them to clip space.
constexpr const char* kUIVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kUIFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

// Plain GL names without a destructor, so copies are harmless and Impl's destructor does the
// deleting. A vao of 0 marks a level not uploaded yet.
struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
};

// GL answers -1 for a uniform the program does not use, and setting location -1 does nothing, so a
// missing uniform needs no check.
struct MeshUniforms {
    GLint viewProjection = -1, texture = -1, lightDirection = -1, lightColor = -1, ambient = -1,
          cameraPosition = -1, fog = -1, fogOn = -1;
};

struct BillboardUniforms {
    GLint view = -1, projection = -1;
};

// A program built after start-up: the renderer is made with only what the
// first frame draws (the UI), as the driver compiles and links every program
// it is given, and the splash's first frame is on screen sooner without the
// scene's programs. They are built in the second frame, while the splash
// shows and little else is in memory, or by the first frame that draws with
// them if that comes sooner.
class DeferredProgram {
public:
    // `drawn`: what the program draws, for the error line when it fails.
    DeferredProgram(const char* drawn, const char* vertexBody, const char* fragmentBody)
        : drawn_(drawn), vertexBody_(vertexBody), fragmentBody_(fragmentBody) {}
    // GL ignores the name 0, so a program that was not built or failed needs no test. The context
    // must still be current.
    ~DeferredProgram() { glDeleteProgram(id_); }
    // A copy would delete the same GL program a second time.
    DeferredProgram(const DeferredProgram&) = delete;
    DeferredProgram& operator=(const DeferredProgram&) = delete;

    // The program, built now when it is not yet (`onBuilt` then takes it, to
    // find its uniforms); 0 when it can not be built. A failure is said once
    // (the compiler's own lines come before it) and not tried again: the
    // window stays open, without what it draws.
    template <class OnBuilt>
    GLuint Get(ProgramCache& cache, OnBuilt&& onBuilt) {
        if (id_ == 0 && !failed_) {
            id_ = cache.Link(vertexBody_, fragmentBody_);
            failed_ = id_ == 0;
            if (failed_)
                Log::Error(fmt::format("The GL program for {} can not be built: no {} are drawn.",
                                       drawn_, drawn_));
            else
                onBuilt(id_);
        }
        return id_;
    }

private:
    // Only the pointers are kept, so the texts must outlive this object; the string literals
    // passed in Impl do.
    const char* drawn_;
    const char* vertexBody_;
    const char* fragmentBody_;
    GLuint id_ = 0;
    bool failed_ = false;
};

// Records one float attribute in the bound vertex array, reading from whatever is bound to
// GL_ARRAY_BUFFER at this moment, so both must be bound first. Divisor 0 steps the attribute per
// vertex, 1 per instance.
void SetFloatAttribute(GLuint location, GLint size, GLsizei stride, std::size_t offset,
                       GLuint divisor) {
    glEnableVertexAttribArray(location);
    // GL takes the offset into the bound buffer as a pointer.
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                          // NOLINTNEXTLINE(performance-no-int-to-ptr)
                          reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(location, divisor);
}

const char* DialectName(bool es) {
    return es ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
GLint Round(float v) {
    return static_cast<GLint>(std::lround(v));
}

}  // namespace

// Holds the GL objects and the work on them. The context they were made in must be current for its
// calls and for its destruction.
struct GlRenderer::Impl {
    explicit Impl(std::string programCacheFolder) : programs(std::move(programCacheFolder)) {}

    AssetReader readAsset;
    ProgramCache programs;
    bool es = false;
    // These two delete their own programs as members, after the body of Impl's destructor has run,
    // which is why that body does not mention them.
    DeferredProgram meshProgram{"meshes", kMeshVertex, kMeshFragment};
    DeferredProgram billboardProgram{"particles", kBillboardVertex, kBillboardFragment};
    int framesBegun = 0;
    MeshUniforms meshUniforms;
    BillboardUniforms billboardUniforms;
    GLuint instanceBuffer = 0, billboardBuffer = 0;
    GLuint billboardVao = 0, billboardCorners = 0;
    GLuint whiteTexture = 0;
    GLuint uiProgram = 0, uiVao = 0, uiBuffer = 0;
    GLint uiScreenSize = -1, uiTexture = -1;
    std::map<std::uint32_t, GLuint> uiTextures;  // runtime textures by the id handed out
    // The last id handed out. It is raised before use, so the first id is 1 and 0 can mean "no
    // runtime texture" in a UIDrawCommand.
    std::uint32_t nextUiTextureId = 0;
    // Uploaded meshes by name, one slot a level of detail (vao 0: not yet).
    std::map<std::string, std::vector<GpuMesh>, std::less<>> meshes;
    // A name whose file could not be loaded maps to the white texture, so several entries may
    // share that one GL name.
    std::map<std::string, GLuint, std::less<>> textures;
    int width = 0, height = 0;
    // Fences at the start of the latest frames, oldest first.
    std::deque<GLsync> framesInFlight;

    ~Impl() {
        for (const GLsync fence : framesInFlight)
            glDeleteSync(fence);
        for (auto& [name, levels] : meshes) {
            for (GpuMesh& mesh : levels) {
                glDeleteVertexArrays(1, &mesh.vao);
                glDeleteBuffers(1, &mesh.vertices);
                glDeleteBuffers(1, &mesh.indices);
            }
        }
        // Entries that stand for a failed load hold the white texture, which is deleted by itself
        // below.
        for (auto& [name, texture] : textures)
            if (texture != whiteTexture)
                glDeleteTextures(1, &texture);
        for (auto& [id, texture] : uiTextures)
            glDeleteTextures(1, &texture);
        glDeleteTextures(1, &whiteTexture);
        glDeleteVertexArrays(1, &uiVao);
        glDeleteBuffers(1, &uiBuffer);
        glDeleteProgram(uiProgram);
        glDeleteVertexArrays(1, &billboardVao);
        glDeleteBuffers(1, &billboardCorners);
        glDeleteBuffers(1, &billboardBuffer);
        glDeleteBuffers(1, &instanceBuffer);
    }

    // A driver that queues its work lets the game run ahead of the drawing
    // whenever the swap does not block (no vsync, an offscreen surface), and
    // it keeps every queued frame's buffers: a software rasterizer grew by
    // gigabytes within seconds. A new frame waits until the one before the
    // previous has been drawn.
    void LimitFramesInFlight() {
        constexpr std::size_t kFramesInFlight = 2;
        constexpr GLuint64 kPatienceNanoseconds = 1'000'000'000;
        // Set as a frame begins, a fence signals once the commands of the frames before it are
        // done. As frame 4 begins, the fences of frames 2, 3 and 4 are held and the wait is on
        // frame 2's, that is, on the end of frame 1's drawing.
        framesInFlight.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
        while (framesInFlight.size() > kFramesInFlight) {
            const GLsync oldest = framesInFlight.front();
            framesInFlight.pop_front();
            // The flush bit sends the queued commands off, as a fence still sitting in the queue
            // could not signal. The result is not looked at: after one second the game goes on, so
            // a stalled driver slows it rather than hanging it.
            glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, kPatienceNanoseconds);
            glDeleteSync(oldest);
        }
    }

    // Needs a current context. The UI program is the one that must link; a deferred program that
    // fails costs only what it would draw.
    bool Init() {
        es = GlShader::CurrentContextIsEs();
        uiProgram = programs.Link(kUIVertex, kUIFragment);
        if (uiProgram == 0)
            return false;
        // Both buffers come before the vertex arrays that refer to them: MakeBillboardQuad records
        // the billboard buffer, and Upload records the instance buffer in each mesh's array.
        glGenBuffers(1, &instanceBuffer);
        glGenBuffers(1, &billboardBuffer);
        uiScreenSize = glGetUniformLocation(uiProgram, "uScreenSize");
        uiTexture = glGetUniformLocation(uiProgram, "uTexture");
        MakeWhiteTexture();
        MakeBillboardQuad();
        MakeUIVertexArray();
        return true;
    }

    // The mesh program, its uniforms found when it is built; 0 when it can not be.
    GLuint MeshProgram() {
        return meshProgram.Get(programs, [this](GLuint p) {
            const auto u = [p](const char* name) { return glGetUniformLocation(p, name); };
            // Filled by position, so the order must match the members of MeshUniforms; two swapped
            // lines would still compile and send values to the wrong uniforms.
            meshUniforms = {u("uViewProjection"),
                            u("uTexture"),
                            u("uLightDirection"),
                            u("uLightColor"),
                            u("uAmbient"),
                            u("uCameraPosition"),
                            u("uFog"),
                            u("uFogOn")};
        });
    }

    GLuint BillboardProgram() {
        return billboardProgram.Get(programs, [this](GLuint p) {
            billboardUniforms = {glGetUniformLocation(p, "uView"),
                                 glGetUniformLocation(p, "uProjection")};
        });
    }

    // The results can be dropped: Get has logged a failure, and the draw methods ask for the
    // program again and skip their work on 0.
    void BuildDeferredPrograms() {
        MeshProgram();
        BillboardProgram();
    }

    void MakeUIVertexArray() {
        glGenVertexArrays(1, &uiVao);
        glBindVertexArray(uiVao);
        glGenBuffers(1, &uiBuffer);
        // The attribute pointers set below remember this buffer, so DrawUI can refill it without
        // setting them again.
        glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
        constexpr GLsizei stride = sizeof(UIVertex);
        SetFloatAttribute(0, 2, stride, offsetof(UIVertex, position), 0);
        SetFloatAttribute(1, 2, stride, offsetof(UIVertex, uv), 0);
        SetFloatAttribute(2, 4, stride, offsetof(UIVertex, color), 0);
        glBindVertexArray(0);
    }

    // A runtime texture id wins over a texture name. An id that is unknown or already destroyed
    // draws with the white texture, leaving the plain vertex colour.
    GLuint UITextureFor(const UIDrawCommand& command) {
        if (command.textureId != 0) {
            const auto it = uiTextures.find(command.textureId);
            return it != uiTextures.end() ? it->second : whiteTexture;
        }
        return TextureFor(command.texture);
    }

    int DrawUI(std::span<const UIDrawCommand> commands) {
        glUseProgram(uiProgram);
        // The shader divides by this size, so it is kept at 1 or more. With a width of 800, x =
        // 200 becomes 200 / 800 * 2 - 1 = -0.5 in clip space.
        glUniform2f(uiScreenSize, static_cast<float>(std::max(width, 1)),
                    static_cast<float>(std::max(height, 1)));
        glUniform1i(uiTexture, 0);
        glActiveTexture(GL_TEXTURE0);
        glViewport(0, 0, width, height);
        // Without a depth test the commands cover one another purely in the order given. Culling
        // is off so that triangles may wind either way.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        // Straight alpha in; the frame's own alpha keeps coverage for screenshots.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
        int drawCalls = 0;
        for (const UIDrawCommand& command : commands) {
            if (command.vertices.empty())
                continue;
            glBindTexture(GL_TEXTURE_2D, UITextureFor(command));
            // Replacing the whole store lets the driver hand out fresh memory instead of waiting
            // for the previous draw to finish reading the old contents.
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(command.vertices.size() * sizeof(UIVertex)),
                         command.vertices.data(), GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(command.vertices.size()));
            ++drawCalls;
        }
        glBindVertexArray(0);
        // Blending stays on and depth writes stay off; the next view's Clear turns depth writes on
        // again, and DrawBatches sets blending for each batch it draws.
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        return drawCalls;
    }

    // One white texel samples as 1 in every channel, so multiplying by it leaves the vertex or
    // instance colour unchanged. Untextured drawing thereby shares the shaders of textured
    // drawing.
    void MakeWhiteTexture() {
        const unsigned char white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTexture);
        glBindTexture(GL_TEXTURE_2D, whiteTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        // GL's default minifying filter reads mipmaps, and this texture has none; without this
        // line it would be incomplete and not sample as white.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }

    // Two triangles form a square of edge 1 around the origin. Must run after the billboard buffer
    // is generated and leaves that buffer's contents to DrawBillboards.
    void MakeBillboardQuad() {
        const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f,  0.5f,
                                 -0.5f, -0.5f, 0.5f, 0.5f,  -0.5f, 0.5f};
        glGenVertexArrays(1, &billboardVao);
        glBindVertexArray(billboardVao);
        glGenBuffers(1, &billboardCorners);
        glBindBuffer(GL_ARRAY_BUFFER, billboardCorners);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        SetFloatAttribute(0, 2, 2 * sizeof(float), 0, 0);
        // Attribute 0 keeps the corner buffer it was set with; the new binding counts for the
        // pointers set from here on.
        glBindBuffer(GL_ARRAY_BUFFER, billboardBuffer);
        constexpr GLsizei stride = sizeof(ParticleBurst::Billboard);
        // Four floats are read starting at the position, so the float stored right after it is
        // what the shader takes as the size.
        SetFloatAttribute(1, 4, stride, offsetof(ParticleBurst::Billboard, position), 1);
        SetFloatAttribute(2, 4, stride, offsetof(ParticleBurst::Billboard, color), 1);
        glBindVertexArray(0);
    }

    // Null when no primitive has that name. The answer stays valid while Impl lives, because map
    // nodes do not move and a level list is not resized once made.
    const GpuMesh* MeshFor(const std::string& name, int level) {
        auto it = meshes.find(name);
        if (it == meshes.end()) {
            const MeshData* finest = FindPrimitiveMesh(name);
            if (finest == nullptr)
                return nullptr;
            const auto levels = static_cast<std::size_t>(finest->DetailLevelCount());
            it = meshes.emplace(name, std::vector<GpuMesh>(levels)).first;
        }
        std::vector<GpuMesh>& levels = it->second;
        // Out-of-range levels fall to the nearest one: with three levels, 7 gives slot 2 and -1
        // gives slot 0. This relies on a mesh having at least one level.
        const auto slot =
            static_cast<std::size_t>(std::clamp(level, 0, static_cast<int>(levels.size()) - 1));
        // A level goes to the GPU the first time it is drawn, so levels no camera comes near
        // enough to need take no GPU memory.
        if (levels[slot].vao == 0)
            levels[slot] = Upload(*FindPrimitiveMesh(name, static_cast<int>(slot)));
        return &levels[slot];
    }

    // Builds a vertex array holding both the mesh's own attributes and the shared per-instance
    // ones, so a draw has only this array to bind. The instance buffer must exist by now.
    GpuMesh Upload(const MeshData& data) const {
        GpuMesh mesh;
        glGenVertexArrays(1, &mesh.vao);
        glBindVertexArray(mesh.vao);
        glGenBuffers(1, &mesh.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
        glBufferData(GL_ARRAY_BUFFER, data.vertices.size() * sizeof(Vertex), data.vertices.data(),
                     GL_STATIC_DRAW);
        SetFloatAttribute(0, 3, sizeof(Vertex), offsetof(Vertex, position), 0);
        SetFloatAttribute(1, 3, sizeof(Vertex), offsetof(Vertex, normal), 0);
        SetFloatAttribute(2, 2, sizeof(Vertex), offsetof(Vertex, uv), 0);
        glGenBuffers(1, &mesh.indices);
        // The index buffer binding is part of the vertex array's state, so it must be made while
        // the array is bound; the draw call then finds its indices through the array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, data.indices.size() * sizeof(std::uint32_t),
                     data.indices.data(), GL_STATIC_DRAW);
        mesh.indexCount = static_cast<GLsizei>(data.indices.size());
        // Per-instance data comes from the shared stream buffer, refilled per batch.
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        constexpr GLsizei stride = sizeof(MeshInstance);
        // A mat4 takes four vec4 locations, here 3 to 6, one per column. Column 2 goes to location
        // 5 and starts 2 * 4 * 4 = 32 bytes into the model matrix.
        for (GLuint column = 0; column < 4; ++column)
            SetFloatAttribute(
                3 + column, 4, stride,
                offsetof(MeshInstance, model) + std::size_t{column} * 4 * sizeof(float), 1);
        SetFloatAttribute(7, 4, stride, offsetof(MeshInstance, color), 1);
        SetFloatAttribute(8, 4, stride, offsetof(MeshInstance, uvTransform), 1);
        glBindVertexArray(0);
        return mesh;
    }

    // An empty name means untextured. Failures are remembered as the white texture too, so a
    // missing file is read and warned about once instead of at each draw.
    GLuint TextureFor(const std::string& name) {
        if (name.empty())
            return whiteTexture;
        if (const auto it = textures.find(name); it != textures.end())
            return it->second;
        const GLuint texture = LoadTexture(name);
        textures.emplace(name, texture);
        return texture;
    }

    GLuint LoadTexture(const std::string& name) const {
        // The application hands the content root's own reader, which refuses
        // names that leave the root.
        const auto bytes = readAsset(name);
        if (!bytes) {
            Log::Warning("Can not find the texture '" + name + "'; drawing untextured.");
            return whiteTexture;
        }
        std::string error;
        const std::optional<RgbaImage> image = DecodePng(*bytes, error);
        if (!image) {
            Log::Warning("Can not read the texture '" + name + "': " + error);
            return whiteTexture;
        }
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Four-byte pixels make each row a multiple of 4, so this alignment adds no padding
        // between rows.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, image->pixels.data());
        // The minifying filter below reads the smaller levels, so they must be made after the
        // pixels are in place.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Repeating lets the instance's uvTransform tile the picture: a scale of 4 takes uv from
        // 0..1 to 0..4 and shows it four times across.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        return texture;
    }

    void Clear(const RenderView& view) {
        const Rect& r = view.pixelRect;
        glViewport(Round(r.x), Round(r.y), Round(r.width), Round(r.height));
        // glClear ignores the viewport but obeys the scissor; without it, a camera with a small
        // viewport would wipe what earlier cameras drew elsewhere.
        glEnable(GL_SCISSOR_TEST);
        glScissor(Round(r.x), Round(r.y), Round(r.width), Round(r.height));
        // The depth mask governs clearing as well. Transparent batches, billboards and the UI
        // leave it off, and the depth clear below would then do nothing.
        glDepthMask(GL_TRUE);
        switch (view.clearFlags) {
            // A skybox camera is cleared to its background colour, just as a solid-colour one is.
            case CameraClearFlags::Skybox:
            case CameraClearFlags::SolidColor:
                glClearColor(view.background.r, view.background.g, view.background.b,
                             view.background.a);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Depth:
                glClear(GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Nothing:
                break;
        }
        glDisable(GL_SCISSOR_TEST);
    }

    // glUniform calls write into the program in use, so the mesh program must be made current
    // first. One call serves the whole view, as nothing set here changes between batches.
    void SetMeshUniforms(const RenderView& view) const {
        const MeshUniforms& u = meshUniforms;
        const SceneLighting& l = view.lighting;
        const Mat4 viewProjection = view.projection * view.view;
        glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, viewProjection.m);
        glUniform1i(u.texture, 0);
        // The shader takes the dot product with this as a cosine, so it must have length 1.
        const Vec3 direction = l.lightDirection.Normalized();
        glUniform3f(u.lightDirection, direction.x, direction.y, direction.z);
        // Without a light the colour becomes black, which leaves ambient light alone and spares
        // the shader a branch.
        const float intensity = l.hasLight ? l.lightIntensity : 0.f;
        glUniform3f(u.lightColor, l.lightColor.r * intensity, l.lightColor.g * intensity,
                    l.lightColor.b * intensity);
        glUniform3f(u.ambient, l.ambient.r, l.ambient.g, l.ambient.b);
        glUniform3f(u.cameraPosition, view.cameraPosition.x, view.cameraPosition.y,
                    view.cameraPosition.z);
        glUniform4f(u.fog, l.fogColor.r, l.fogColor.g, l.fogColor.b, l.fogDensity);
        glUniform1f(u.fogOn, l.fog ? 1.f : 0.f);
    }

    // Answers the draw calls made; adds the triangles drawn to `triangles`.
    int DrawBatches(const RenderView& view, long& triangles) {
        // Leaving before MeshProgram matters in the first frame: a view without meshes does not
        // force the program to be built early.
        if (view.batches.empty())
            return 0;
        const GLuint program = MeshProgram();
        if (program == 0)
            return 0;
        int drawCalls = 0;
        glUseProgram(program);
        SetMeshUniforms(view);
        glActiveTexture(GL_TEXTURE0);
        // Batches are drawn in the order given and nothing here sorts them, so what shows through
        // a transparent batch must come before it in the list.
        for (const DrawBatch& batch : view.batches) {
            const GpuMesh* mesh = MeshFor(batch.mesh, batch.level);
            if (mesh == nullptr || batch.instances.empty())
                continue;
            // Transparent surfaces are still tested against depth but do not write it, so one
            // drawn nearer does not block another behind it that comes later.
            if (batch.transparent) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
            glBindTexture(GL_TEXTURE_2D, TextureFor(batch.texture));
            glBindVertexArray(mesh->vao);
            // All meshes read their instances from this one buffer, so it is refilled right before
            // each draw; GL keeps the draws already issued on their old contents.
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(batch.instances.size() * sizeof(MeshInstance)),
                         batch.instances.data(), GL_STREAM_DRAW);
            glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(batch.instances.size()));
            ++drawCalls;
            // A mesh of 36 indices has 12 triangles, so 50 instances add 600.
            triangles +=
                static_cast<long>(mesh->indexCount / 3) * static_cast<long>(batch.instances.size());
        }
        return drawCalls;
    }

    // Draws the view's particles in a single instanced call. It runs after DrawBatches, so solid
    // meshes have already written the depth that hides particles behind them.
    int DrawBillboards(const RenderView& view) {
        if (view.billboards.empty())
            return 0;
        const GLuint program = BillboardProgram();
        if (program == 0)
            return 0;
        glUseProgram(program);
        glUniformMatrix4fv(billboardUniforms.view, 1, GL_FALSE, view.view.m);
        glUniformMatrix4fv(billboardUniforms.projection, 1, GL_FALSE, view.projection.m);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Particles overlap freely; writing depth would let the transparent rim of one cut a
        // square out of those drawn after it.
        glDepthMask(GL_FALSE);
        // The quad's corners wind counterclockwise in view space, the reverse of the front face
        // BeginFrame sets, so culling would drop them.
        glDisable(GL_CULL_FACE);
        glBindVertexArray(billboardVao);
        glBindBuffer(GL_ARRAY_BUFFER, billboardBuffer);
        glBufferData(
            GL_ARRAY_BUFFER,
            static_cast<GLsizeiptr>(view.billboards.size() * sizeof(ParticleBurst::Billboard)),
            view.billboards.data(), GL_STREAM_DRAW);
        // The six corners step per vertex while centre, size and colour step once per instance.
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(view.billboards.size()));
        glEnable(GL_CULL_FACE);
        return 1;
    }
};

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GlRenderer::~GlRenderer() {
    // Impl is destroyed by hand while this scope is open; left to member destruction, its GL
    // deletes would run after the scope had closed.
    const DriverAllocations driver;
    impl_.reset();
}

// Null when Init fails. A GL context must be current; on failure the half-made Impl is destroyed
// before the driver scope closes, as it was declared later.
std::unique_ptr<GlRenderer> GlRenderer::Create(AssetReader readAsset,
                                               std::string programCacheFolder) {
    const DriverAllocations driver;
    auto impl = std::make_unique<Impl>(std::move(programCacheFolder));
    impl->readAsset = std::move(readAsset);
    if (!impl->Init())
        return nullptr;
    // Says which kind of context the run got, as asked or as fallen back to.
    Log::Info(std::string("Renderer: ") + DialectName(impl->es) + " shaders on " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " (" +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ").");
    return std::make_unique<GlRenderer>(std::move(impl));
}

const char* GlRenderer::Name() const {
    return DialectName(impl_->es);
}

void GlRenderer::BeginFrame(Vec2 drawableSize) {
    const DriverAllocations driver;
    impl_->LimitFramesInFlight();
    // True on the second call alone, since the count is raised before the comparison.
    if (++impl_->framesBegun == 2)
        impl_->BuildDeferredPrograms();
    // The counts build up through DrawView and DrawUI and hold until the next frame begins.
    stats_ = {};
    impl_->width = Round(drawableSize.x);
    impl_->height = Round(drawableSize.y);
    glViewport(0, 0, impl_->width, impl_->height);
    glEnable(GL_DEPTH_TEST);
    // A surface at exactly the depth already stored still draws, where GL's default of GL_LESS
    // would drop it.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Mesh triangles wind clockwise seen from outside in the left-handed world.
    glFrontFace(GL_CW);
}

// Clear comes first, as it also sets the viewport for the draws that follow; billboards come last,
// to blend over the meshes.
void GlRenderer::DrawView(const RenderView& view) {
    const DriverAllocations driver;
    impl_->Clear(view);
    stats_.drawCalls += impl_->DrawBatches(view, stats_.triangles);
    stats_.drawCalls += impl_->DrawBillboards(view);
    ++stats_.views;
    // Counts the instances the view asked for, taken from its list of batches.
    for (const DrawBatch& b : view.batches)
        stats_.instances += static_cast<int>(b.instances.size());
}

void GlRenderer::EndFrame() {
    const DriverAllocations driver;
    // Leave the state the UI and debugger drawing expect to start from.
    glBindVertexArray(0);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // The last camera may have left the viewport covering just its own part of the screen.
    glViewport(0, 0, impl_->width, impl_->height);
}

// Expects width * height * 4 bytes, row after row without gaps. Answers an id for
// UIDrawCommand::textureId, or 0 for a size that is not positive or for null pixels.
std::uint32_t GlRenderer::CreateTexture(int width, int height, const std::uint8_t* rgba) {
    if (width <= 0 || height <= 0 || rgba == nullptr)
        return 0;
    const DriverAllocations driver;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Alignment 1 tells GL the rows are tightly packed; GL's default of 4 is put back after the
    // upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // No mipmaps are made here, so the minifying filter must be one that does without them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // With repeating, linear filtering would blend texels from the opposite edge into the border
    // of the picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Ids count up instead of reusing GL's names, which the driver may hand out again; a command
    // holding a destroyed id then draws white rather than some newer texture.
    const std::uint32_t id = ++impl_->nextUiTextureId;
    impl_->uiTextures.emplace(id, texture);
    return id;
}

// Does nothing for 0, an unknown id or one destroyed before.
void GlRenderer::DestroyTexture(std::uint32_t textureId) {
    const auto it = impl_->uiTextures.find(textureId);
    if (it == impl_->uiTextures.end())
        return;
    const DriverAllocations driver;
    glDeleteTextures(1, &it->second);
    impl_->uiTextures.erase(it);
}

// Uses the size given to the last BeginFrame and adds to that frame's counts.
void GlRenderer::DrawUI(std::span<const UIDrawCommand> commands) {
    const DriverAllocations driver;
    stats_.drawCalls += impl_->DrawUI(commands);
}

// Reads the size given to the last BeginFrame, as RGBA bytes with the top row first. When that
// size is empty it answers false and leaves `rgba` as it was, though `width` and `height` are set.
bool GlRenderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    const DriverAllocations driver;
    width = impl_->width;
    height = impl_->height;
    if (width <= 0 || height <= 0)
        return false;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height));
    // glGetError reports one flag per call, so it is called until none is left; the check at the
    // end then speaks for this read.
    while (glGetError() != GL_NO_ERROR) {
        // Earlier errors are not this read's.
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    rgba.resize(bottomUp.size());
    // GL hands back the bottom row first. With a height of 3, output row 0 is copied from source
    // row 2, row 1 from row 1 and row 2 from row 0.
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomUp.data() + static_cast<std::size_t>(height - 1 - y) * row, row,
                    rgba.data() + static_cast<std::size_t>(y) * row);
    return glGetError() == GL_NO_ERROR;
}

}  // namespace Engine
