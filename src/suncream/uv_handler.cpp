#include "suncream/uv_handler.h"

namespace suntan::game {

void UVHandler::Start() {}
void UVHandler::CheckTexture() {}
void UVHandler::StopCheckTexture() {}
void UVHandler::SetPaintedPercent() {}
Routine UVHandler::CheckTextureCo() {
  co_return;
}
Routine UVHandler::ShowBodyTattoo() {
  co_return;
}
Routine UVHandler::CheckTextureCoRef() {
  co_return;
}
const Mesh* UVHandler::PaintedMesh() const {
  return nullptr;
}
Stencil* UVHandler::CurrentStencilRecord() const {
  return nullptr;
}
void UVHandler::ReleaseUnusedAssets() {}

}  // namespace suntan::game
