// Steps of the projection base that are worth reaching on their own (and by tests): the
// recruitment override, partial F, projection selectivities, discard modifications, the
// historical stock and the starting mean age of the plus group.
#pragma once

#include <string>

#include "state/context.hpp"

namespace hake {

// Replaces the last `patch` recruitments by the spawner-recruit prediction (with deviations in
// bootstrap runs) and raises each until its cohort can yield the observed catches.
void override_recruitments(RunContext& ctx, int r);

// fp = f * cp / c for every fleet and assessment year, and f100 the largest total F at age.
void partial_f(RunContext& ctx);

// Projection selectivity of every fleet (fleet 0 the aggregate) and f_current(r,·,·); lines of
// "sel.OUT" in scenario 1 when that file is open.
void projection_selectivities(RunContext& ctx, int r, int s);

// discard_mod from the landed fractions, then fp of the assessment years reduced to landings.
void discard_modifications(RunContext& ctx);

// Spawning stock, yields and biomass of every assessment year.
void historical_stock(RunContext& ctx);

// plusage(b) at the start of the projection: the user's value, or the age at which fleet 1's
// growth curve reaches the plus group's weight in the last assessment year.
void starting_plus_group_age(RunContext& ctx);

// Whole-year plus-group age from the curve age t and the reference month p7 of the weights,
// never below the plus age (which is also the answer when t is not a number).
double plus_group_age_from_curve(double t, double p7, int plus_age);

// One line of "sel.OUT": a blank before each value, values in their shortest exact form.
std::string selectivity_line(const RunContext& ctx, int b, int g);

}  // namespace hake
