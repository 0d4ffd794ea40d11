#pragma once

namespace zq {

// The answers to "may the application terminate?".
enum class TerminateReply { terminateNow, terminateCancel, terminateLater };

}  // namespace zq
