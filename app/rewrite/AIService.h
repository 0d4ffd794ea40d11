#pragma once

namespace zq {

class AISuggestionsProvider;

// Owns the application's suggestions provider.
class AIService {
 public:
  // The network provider over the shared backend client, writing preferences and history store
  // (and the accessibility service's workspace, when one is installed); made on first use, never
  // replaced or released. Main thread only. Tests build providers of their own.
  static AISuggestionsProvider& provider();
};

}  // namespace zq
