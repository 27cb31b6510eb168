// The one build-time setting that selects the release: 300 builds new-hakecast (3.00), 201 builds
// hakecast (2.01). Nothing at run time switches it.
#pragma once

#ifndef HAKECAST_RELEASE
#define HAKECAST_RELEASE 300
#endif

namespace hake {

constexpr int kRelease = HAKECAST_RELEASE;
constexpr bool kRelease201 = (kRelease == 201);

static_assert(kRelease == 300 || kRelease == 201, "HAKECAST_RELEASE must be 300 or 201");

}  // namespace hake
