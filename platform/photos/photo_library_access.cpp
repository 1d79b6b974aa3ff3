#include "platform/photos/photo_library_access.hpp"

#include "platform/foundation/permission_store.hpp"
#include "platform/web/permission_question.hpp"

namespace twk {

std::optional<bool> PhotoLibraryAccess::rememberedAnswer() {
  return PermissionStore::current()->answer(PermissionStore::kPhotoLibrary);
}

void PhotoLibraryAccess::ask(std::function<void(bool granted)> answer) {
  askPermissionOnce(photoLibraryQuestion(), std::move(answer));
}

}  // namespace twk
