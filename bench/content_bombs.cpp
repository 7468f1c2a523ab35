// Crafted mesh and clip files, each at most 1 KB (meshes) or 4 KB (clips),
// loaded one to a child process under a 600 MB address-space limit: prints
// what became of each, its wall time and its peak resident memory, and exits
// 1 when one crashed, passed 600 MB or took longer than 2 s.
//
//   build/bench/content_bombs
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/content/asset_store.h"
#include "platform/content/gltf_mesh.h"
#include "support/glb_fixture.h"
#include "support/ogg_fixture.h"

namespace {

using namespace suntan;
using namespace suntan::testing_support;

// main() fails a file larger than its kind's figure, and MeshBombs() sizes its nested file from
// the mesh one.
constexpr size_t kMostMeshBytes = 1024;
constexpr size_t kMostClipBytes = 4096;
constexpr long kMostResidentMb = 600;
constexpr double kMostSeconds = 2.0;

struct Bomb {
  std::string name;
  std::string bytes;
  // Picks both the decoder in LoadInChild() and the size limit in main().
  bool mesh = true;
};

std::string Quad(const std::function<void(QuadGlb&)>& craft) {
  QuadGlb quad;
  craft(quad);
  return quad.bytes();
}

// Both views are the quad's own, so the change list adds no data, whatever count claims.
nlohmann::json Sparse(uint64_t count) {
  return {{"count", count},
          {"indices", {{"bufferView", 1}, {"componentType", 5123}}},
          {"values", {{"bufferView", 0}}}};
}

std::vector<Bomb> MeshBombs() {
  std::vector<Bomb> bombs;
  const auto add = [&](const char* name, const std::function<void(QuadGlb&)>& craft) {
    bombs.push_back({name, Quad(craft), true});
  };
  add("the plain quad", [](QuadGlb&) {});
  // Times 3 floats a position this is 2^64 + 2, which wraps to 2 in 64 bits; times 12 bytes it
  // wraps to 8, which a 48-byte view would seem to hold.
  add("count (2^64 + 2) / 3", [](QuadGlb& q) { q.gltf["accessors"][0]["count"] = ~0ull / 3 + 1; });
  // Adding the 48 bytes of the positions wraps to 40, which looks like an end inside the view.
  add("byteOffset 2^64 - 8", [](QuadGlb& q) { q.gltf["accessors"][0]["byteOffset"] = ~0ull - 7; });
  add("10^9 positions in a 48-byte view",
      [](QuadGlb& q) { q.gltf["accessors"][0]["count"] = 1000000000; });
  // glTF reads an accessor without a view as zeros, so no view's length bounds the count: 2^40
  // positions of 12 bytes are 12 TiB.
  add("2^40 zeros without a view", [](QuadGlb& q) {
    q.gltf["accessors"][0].erase("bufferView");
    q.gltf["accessors"][0]["count"] = 1ull << 40;
  });
  add("10^9 sparse changes", [](QuadGlb& q) {
    q.gltf["accessors"][0].erase("bufferView");
    q.gltf["accessors"][0]["count"] = 1000000000;
    q.gltf["accessors"][0]["sparse"] = Sparse(1000000000);
  });
  add("a sparse count of -1", [](QuadGlb& q) {
    q.gltf["accessors"][0]["sparse"] = Sparse(0);
    // Set here because Sparse() takes an unsigned count, which would turn -1 into 2^64 - 1.
    q.gltf["accessors"][0]["sparse"]["count"] = -1;
  });
  // Cut to 32 bits this is 3, a believable single triangle.
  add("2^32 + 3 indices", [](QuadGlb& q) { q.gltf["accessors"][1]["count"] = (1ull << 32) + 3; });
  add("one accessor behind 4 primitives of 3 morph targets", [](QuadGlb& q) {
    // Copied first, as the array it sits in is replaced below.
    nlohmann::json primitive = q.gltf["meshes"][0]["primitives"][0];
    primitive["targets"] = nlohmann::json::array();
    for (int t = 0; t < 3; ++t) primitive["targets"].push_back({{"POSITION", 0}});
    q.gltf["meshes"][0]["primitives"] = nlohmann::json::array();
    for (int p = 0; p < 4; ++p) q.gltf["meshes"][0]["primitives"].push_back(primitive);
  });
  add("10 images of 4096 x 2048 at 2^40", [](QuadGlb& q) {
    q.gltf["bufferViews"].push_back(
        {{"buffer", 0}, {"byteOffset", 1ull << 40}, {"byteLength", 99}});
    for (int i = 0; i < 10; ++i)
      q.gltf["images"].push_back({{"bufferView", 2}, {"mimeType", "image/png"}});
  });
  // A finite double, but beyond the largest float, about 3.4e38.
  add("a translation of 1e39", [](QuadGlb& q) {
    q.gltf["nodes"][0]["translation"] = {1e39, 0, 0};
  });
  {
    QuadGlb quad;
    quad.gltf["meshes"][0]["extras"] = "@";
    std::string text = quad.gltf.dump();
    const size_t at = text.find("\"@\"");
    // The 40 bytes cover the GLB header and two chunk headers (12 + 8 + 8) and padding; half of
    // what is left goes to each kind of bracket. With 600 bytes of text and 60 of data, room is
    // (1024 - 700) / 2 = 162. The sum must stay under 1024, or the unsigned subtraction wraps.
    const size_t room = (kMostMeshBytes - (text.size() + quad.bin.size() + 40)) / 2;
    text =
        text.substr(0, at) + std::string(room, '[') + std::string(room, ']') + text.substr(at + 3);
    bombs.push_back({"extras " + std::to_string(room) + " deep", Glb(text, quad.bin), true});
  }
  return bombs;
}

std::vector<Bomb> ClipBombs() {
  const std::string ogg = EncodeOgg(1, 48000, 4000);
  // The last page's granule is the length a stream claims, seconds times rate: 600 x 48000 is
  // 28,800,000 samples from a few KB. 2^63 is negative once read as a signed 64-bit number.
  std::vector<Bomb> bombs = {
      {"the plain clip", ogg, false},
      {"192 kHz, last page at 599 s", WithLastGranule(WithRate(ogg, 192000), 599ull * 192000),
       false},
      {"48 kHz, last page at 600 s", WithLastGranule(ogg, 600ull * 48000), false},
      {"last page at 2^63", WithLastGranule(ogg, 1ull << 63), false},
      {"rate 2^31 - 1", WithRate(ogg, 0x7FFFFFFF), false},
  };
  // Every 64th byte of the stream turned over, one at a time.
  for (size_t at = 0; at < ogg.size(); at += 64) {
    std::string damaged = ogg;
    // Flipping all eight bits is sure to change the byte: 0x4F, the O that opens an Ogg page,
    // becomes 0xB0.
    damaged[at] = char(~damaged[at]);
    bombs.push_back({"byte " + std::to_string(at) + " turned over", damaged, false});
  }
  return bombs;
}

// 0: loaded, 1: refused, anything else: what went wrong.
int LoadInChild(const Bomb& bomb) {
#if !defined(__SANITIZE_ADDRESS__)
  // The sanitizer reserves far more address space than it uses.
  rlimit limit{rlim_t(kMostResidentMb) << 20, rlim_t(kMostResidentMb) << 20};
  // Set in the child alone, so the parent keeps its own limit. An allocation past it fails, and an
  // exception nobody catches then ends the child by a signal, which main() reports as a crash.
  setrlimit(RLIMIT_AS, &limit);
#endif
  std::string error;
  const bool loaded = bomb.mesh
                          ? DecodeGlbMesh(bomb.bytes, error, kDefaultContentBudget) != nullptr
                          : DecodeAudioClip(bomb.bytes, error, kDefaultContentBudget) != nullptr;
  if (!loaded) std::printf("      %s\n", error.c_str());
  // _exit() does not flush stdio, so without this the error text could be lost.
  std::fflush(stdout);
  return loaded ? 0 : 1;
}

}  // namespace

int main() {
  std::vector<Bomb> bombs = MeshBombs();
  for (Bomb& bomb : ClipBombs()) bombs.push_back(std::move(bomb));
  int failures = 0;
  double slowest = 0;
  long largest = 0;
  for (const Bomb& bomb : bombs) {
    const size_t most = bomb.mesh ? kMostMeshBytes : kMostClipBytes;
    std::printf("%-5s %-52s %5zu bytes\n", bomb.mesh ? "mesh" : "clip", bomb.name.c_str(),
                bomb.bytes.size());
    // Flushed before the fork, or the child would inherit the buffered line and print it a second
    // time.
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) _exit(LoadInChild(bomb));
    int status = 0;
    rusage usage{};
    // wait4() gives the usage of this one child, where RUSAGE_CHILDREN would give the largest of
    // all so far.
    wait4(child, &status, 0, &usage);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Linux counts ru_maxrss in KB: 614,400 is 600 MB.
    const long residentMb = usage.ru_maxrss / 1024;
    // A refusal (1) passes just as a load (0) does; a signal or a higher status fails.
    const bool exited = WIFEXITED(status) && WEXITSTATUS(status) <= 1;
    const bool ok = exited && seconds <= kMostSeconds && residentMb <= kMostResidentMb &&
                    bomb.bytes.size() <= most;
    std::printf("      %s in %.0f ms, peak resident %ld MB%s\n",
                !exited                    ? "CRASHED"
                : WEXITSTATUS(status) == 0 ? "loaded"
                                           : "refused",
                seconds * 1000, residentMb, ok ? "" : "  <-- over the limits");
    failures += ok ? 0 : 1;
    slowest = std::max(slowest, seconds);
    largest = std::max(largest, residentMb);
  }
  std::printf(
      "content bombs: %zu files, slowest %.0f ms, largest peak resident %ld MB, %d over "
      "the limits (600 MB, 2 s)\n",
      bombs.size(), slowest * 1000, largest, failures);
  return failures == 0 ? 0 : 1;
}
