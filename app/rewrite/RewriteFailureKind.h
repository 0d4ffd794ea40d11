#pragma once

namespace zq {

// Class of a failed rewrite fetch; no persisted form.
enum class RewriteFailureKind { offline, serviceUnavailable, rateLimited, other };

}  // namespace zq
