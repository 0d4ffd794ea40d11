#pragma once

namespace zq {

// Why a rewrite request produced no suggestions, as the review window styles its message.
// Never stored or sent.
enum class RewriteFailureKind { offline, serviceUnavailable, rateLimited, other };

}  // namespace zq
