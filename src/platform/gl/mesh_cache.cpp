/*
 * Keeps GPU copies of meshes and hands them out per draw. Prepare() finds or creates the entry for
 * a draw, in one map for meshes without blend shapes and in another for those with them, and
 * stamps it with the frame number. Build() creates the GL objects and UploadVertices() fills the
 * vertex buffer, also when only the weights change. ReleaseUnused() compares those stamps with the
 * frame it is given, so both calls must count frames alike.
 */
#include "platform/gl/mesh_cache.h"

#include <algorithm>

#include "platform/core/log.h"

namespace suntan::gl {
namespace {

// A hidden object shown again within this many frames finds its buffers still
// there.
constexpr uint64_t kKeepFrames = 120;

// Trailing zeros are dropped so that equal shapes compare equal: {120, -5, 0} is clamped to {100,
// 0, 0} and ends as {100}. All zeros give an empty list, which Build() takes as unmorphed.
std::vector<float> ClampedWeights(const MeshDraw& draw) {
  const size_t count = std::min(draw.blendShapeWeights.size(), draw.mesh->blendShapes.size());
  std::vector<float> weights(draw.blendShapeWeights.begin(),
                             draw.blendShapeWeights.begin() + static_cast<ptrdiff_t>(count));
  for (float& w : weights) w = std::clamp(w, 0.0f, 100.0f);
  while (!weights.empty() && weights.back() == 0.0f) weights.pop_back();
  return weights;
}

}  // namespace

MeshCache::~MeshCache() {
  Clear();
}

// The size test must come first: max_element of an empty list gives the end, which cannot be
// dereferenced.
const std::vector<uint32_t>& MeshCache::DrawnIndices(const Mesh& mesh) {
  if (mesh.drawIndices.size() >= 3 &&
      *std::max_element(mesh.drawIndices.begin(), mesh.drawIndices.end()) < mesh.positions.size())
    return mesh.drawIndices;
  return mesh.indices;
}

bool MeshCache::Drawable(const Mesh& mesh) {
  if (mesh.positions.empty() || mesh.indices.size() < 3) return false;
  const uint32_t highest = *std::max_element(mesh.indices.begin(), mesh.indices.end());
  return highest < mesh.positions.size();
}

void MeshCache::ReportUndrawable(const Mesh& mesh) {
  if (reportedMeshes_.insert(mesh.id).second) {
    Log::Warning("Mesh '" + mesh.name +
                 "' has no triangles or a triangle index past its last vertex; not drawn");
  }
}

// The pointer stays valid while later draws add entries, since unordered_map does not move its
// elements when it grows; erasing the entry ends it.
const MeshCache::GpuMesh* MeshCache::Prepare(const MeshDraw& draw, const uint64_t frame,
                                             Counters& counters) {
  if (draw.mesh == nullptr) return nullptr;
  const Mesh& mesh = *draw.mesh;
  if (mesh.blendShapes.empty()) {
    auto [it, added] = shared_.try_emplace(mesh.id);
    GpuMesh& gpu = it->second;
    if (added) {
      if (!Drawable(mesh)) {
        ReportUndrawable(mesh);
        // An entry left here would pass for a built one at the next draw.
        shared_.erase(it);
        return nullptr;
      }
      Build(gpu, mesh, {}, false);
      ++counters.meshUploads;
    }
    gpu.usedFrame = frame;
    return &gpu;
  }

  std::vector<float> weights = ClampedWeights(draw);
  auto [it, added] = instances_.try_emplace(draw.instanceKey);
  GpuMesh& gpu = it->second;
  // An instance that switches meshes is rebuilt, as its buffers were sized for the old one.
  if (added || gpu.meshId != mesh.id) {
    if (!Drawable(mesh)) {
      ReportUndrawable(mesh);
      Release(gpu);
      instances_.erase(it);
      return nullptr;
    }
    Release(gpu);
    Build(gpu, mesh, weights, true);
    ++counters.morphUploads;
  } else if (gpu.weights != weights) {
    mesh.Morph(weights, morphedPositions_, morphedNormals_);
    UploadVertices(gpu, morphedPositions_, morphedNormals_, 0);
    gpu.weights = std::move(weights);
    ++counters.morphUploads;
  }
  gpu.usedFrame = frame;
  return &gpu;
}

void MeshCache::Build(GpuMesh& gpu, const Mesh& mesh, const std::vector<float>& weights,
                      const bool morphs) {
  gpu.meshId = mesh.id;
  gpu.weights = weights;
  gpu.vertexCount = mesh.vertex_count();
  const std::vector<uint32_t>& indices = DrawnIndices(mesh);
  // Rounded down to whole triangles: 8 indices give 6.
  gpu.indexCount = static_cast<GLsizei>(indices.size() / 3 * 3);

  gl_.GenVertexArrays(1, &gpu.vertexArray);
  gl_.GenBuffers(1, &gpu.vertexBuffer);
  gl_.GenBuffers(1, &gpu.uvBuffer);
  gl_.GenBuffers(1, &gpu.indexBuffer);
  // Bound before the rest, because the vertex array records the attribute layouts and the index
  // buffer binding made below.
  gl_.BindVertexArray(gpu.vertexArray);

  if (weights.empty()) {
    morphedPositions_ = mesh.positions;
    morphedNormals_ = mesh.normals;
  } else {
    mesh.Morph(weights, morphedPositions_, morphedNormals_);
  }
  UploadVertices(gpu, morphedPositions_, morphedNormals_,
                 morphs ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  // The attribute pointers take the buffer bound at the time, which UploadVertices() left as the
  // vertex buffer.
  const GLsizei stride = 6 * sizeof(float);
  gl_.EnableVertexAttribArray(0);
  gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  gl_.EnableVertexAttribArray(1);
  gl_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));

  std::vector<Vec2> uvs = mesh.uvs;
  // Missing uvs become (0, 0) and surplus ones are cut, so each vertex has exactly one.
  uvs.resize(gpu.vertexCount, Vec2(0.0f));
  gl_.BindBuffer(GL_ARRAY_BUFFER, gpu.uvBuffer);
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uvs.size() * sizeof(Vec2)), uvs.data(),
                 GL_STATIC_DRAW);
  gl_.EnableVertexAttribArray(2);
  gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), nullptr);

  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
  gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(gpu.indexCount * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
  gl_.BindVertexArray(0);
}

// `positions` must hold at least vertexCount entries; missing normals point up. Without `newUsage`
// the size must equal that of the earlier upload.
void MeshCache::UploadVertices(GpuMesh& gpu, const std::vector<Vec3>& positions,
                               const std::vector<Vec3>& normals, const GLenum newUsage) {
  interleaved_.resize(gpu.vertexCount * 6);
  for (size_t i = 0; i < gpu.vertexCount; ++i) {
    const Vec3 n = i < normals.size() ? normals[i] : Vec3(0, 1, 0);
    float* v = &interleaved_[i * 6];
    v[0] = positions[i].x;
    v[1] = positions[i].y;
    v[2] = positions[i].z;
    v[3] = n.x;
    v[4] = n.y;
    v[5] = n.z;
  }
  gpu.bounds = BoundsOf(positions);
  const auto bytes = static_cast<GLsizeiptr>(interleaved_.size() * sizeof(float));
  gl_.BindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
  if (newUsage != 0) {
    gl_.BufferData(GL_ARRAY_BUFFER, bytes, interleaved_.data(), newUsage);
  } else {
    gl_.BufferSubData(GL_ARRAY_BUFFER, 0, bytes, interleaved_.data());
  }
}

// Zeroes the names too, so a second call, or one on a new entry, deletes nothing.
void MeshCache::Release(GpuMesh& gpu) {
  if (gpu.vertexArray != 0) gl_.DeleteVertexArrays(1, &gpu.vertexArray);
  const GLuint buffers[] = {gpu.vertexBuffer, gpu.uvBuffer, gpu.indexBuffer};
  for (const GLuint buffer : buffers) {
    if (buffer != 0) gl_.DeleteBuffers(1, &buffer);
  }
  gpu = GpuMesh{};
}

void MeshCache::ReleaseUnused(const uint64_t frame) {
  for (auto* map : {&shared_, &instances_}) {
    for (auto it = map->begin(); it != map->end();) {
      // An entry last used in frame 10 stays through frame 130 and goes at 131.
      if (it->second.usedFrame + kKeepFrames < frame) {
        Release(it->second);
        it = map->erase(it);
      } else {
        ++it;
      }
    }
  }
}

// GpuMesh frees nothing itself, so each entry is released before the map drops it. Meshes already
// reported stay reported.
void MeshCache::Clear() {
  for (auto* map : {&shared_, &instances_}) {
    for (auto& [key, gpu] : *map) Release(gpu);
    map->clear();
  }
}

}  // namespace suntan::gl
