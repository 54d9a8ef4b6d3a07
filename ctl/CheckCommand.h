#pragma once

#include "ctl/Command.h"

namespace Corvane::Ctl {

// updatectl check: one resources request for one product, the answer's
// version compared with the installed one. Downloads nothing, starts nothing.
// Exit 0 up to date, 1 an update is available, 3 no usable answer (its
// reason on stderr, nothing on stdout). Runs on the calling thread; the
// engine's TLS set-up runs on a thread of its own and has ended on return.
const Command& CheckCommand();

} // namespace Corvane::Ctl
