#pragma once

#include "ctl/Command.h"

namespace Corvane::Ctl {

// updatectl status: scans a definition file's products, asks the resources
// server about those it lists for the server (one request per product
// type, its skus joined) and prints each product's status from versions and
// disk. Downloads nothing. Exit 0 when none needs an update, 1 when one
// does, 3 (each reason on stderr, nothing on stdout) when the file cannot
// be read, a request fails or a product has no usable answer. Runs on the
// calling thread, which owns the manager for the run.
const Command& StatusCommand();

} // namespace Corvane::Ctl
