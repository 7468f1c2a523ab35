#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/gl/gl_api.h"
#include "platform/render/draw_list.h"

namespace suntan::gl {

// Vertex buffers on the GPU. A mesh without blend shapes is sent once and
// shared by every draw of it (keyed by Mesh::id); a mesh with blend shapes
// gets a buffer per draw instance, morphed on the CPU and sent again only
// when its weights or its mesh change. A mesh's geometry is taken as fixed
// once it has been drawn. Buffers not drawn for a while are released.
class MeshCache {
 public:
  struct GpuMesh {
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;  // position and normal, interleaved
    GLuint uvBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
    size_t vertexCount = 0;
    uint64_t meshId = 0;
    std::vector<float> weights;
    Bounds bounds;  // of the (morphed) positions, in mesh space
    uint64_t usedFrame = 0;
  };

  struct Counters {
    int meshUploads = 0;
    int morphUploads = 0;
  };

  explicit MeshCache(const Api& gl) : gl_(gl) {}
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  // Null when the draw has nothing drawable (no mesh, no triangles, an index
  // past the last vertex).
  const GpuMesh* Prepare(const MeshDraw& draw, uint64_t frame, Counters& counters);
  void ReleaseUnused(uint64_t frame);
  void Clear();
  size_t size() const { return shared_.size() + instances_.size(); }

 private:
  static bool Drawable(const Mesh& mesh);
  // The mesh's coarser draw list when it has a usable one.
  static const std::vector<uint32_t>& DrawnIndices(const Mesh& mesh);
  void Build(GpuMesh& gpu, const Mesh& mesh, const std::vector<float>& weights, bool morphs);
  // `newUsage` 0 replaces the contents of the existing buffer.
  void UploadVertices(GpuMesh& gpu, const std::vector<Vec3>& positions,
                      const std::vector<Vec3>& normals, GLenum newUsage);
  void Release(GpuMesh& gpu);
  void ReportUndrawable(const Mesh& mesh);

  const Api& gl_;
  std::unordered_map<uint64_t, GpuMesh> shared_;     // by Mesh::id
  std::unordered_map<uint64_t, GpuMesh> instances_;  // by MeshDraw::instanceKey
  std::unordered_set<uint64_t> reportedMeshes_;
  std::vector<Vec3> morphedPositions_;
  std::vector<Vec3> morphedNormals_;
  std::vector<float> interleaved_;
};

}  // namespace suntan::gl
