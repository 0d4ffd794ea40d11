/*
 * Creates the application's network suggestions provider on the first call, from the shared
 * backend client, writing stores, history store and platform preferences. Every later call returns
 * that same instance.
 */
#include "app/rewrite/AIService.h"

#include "app/accessibility/AccessibilityService.h"
#include "app/backend/BackendAPI.h"
#include "app/preferences/DesiredWritingProfessionStore.h"
#include "app/preferences/DesiredWritingTraitStore.h"
#include "app/preferences/LocalRewriteStore.h"
#include "app/rewrite/NetworkAISuggestionsProvider.h"
#include "platform/foundation/Platform.h"

namespace zq {

AISuggestionsProvider& AIService::provider() {
  // The function-local static runs the lambda only once; nothing here ever deletes the provider.
  static NetworkAISuggestionsProvider* instance = [] {
    // The workspace is null when no accessibility service is installed.
    platform::Workspace* workspace =
        AccessibilityService::hasShared() ? &AccessibilityService::shared().workspace() : nullptr;
    return new NetworkAISuggestionsProvider(NetworkAISuggestionsProvider::Services{
        BackendAPI::shared(), DesiredWritingTraitStore::shared(), DesiredWritingProfessionStore::shared(),
        LocalRewriteStore::shared(), *platform::Platform::current().preferences, workspace});
  }();
  return *instance;
}

}  // namespace zq
