#pragma once

#include "ctl/Command.h"

namespace Corvane::Ctl {

// updatectl check: one resources request for one product, the answer's
// version compared with the installed one. Downloads nothing, starts nothing.
// Exit 0 up to date, 1 an update is available, 3 no usable answer (its
// reason on stderr).
const Command& CheckCommand();

} // namespace Corvane::Ctl
