// The numbers advice is given in, from a run's arrays once its years are computed: F averaged
// over the Fbar ages (total and landed) and the weight the fleets discard.
#pragma once

#include "state/context.hpp"

namespace hake {

// Mean over the Fbar ages of the total F at age f(b,a,y) of box b in year index y.
double fbar_total(const RunContext& ctx, int b, int y, const FbarAges& ages);

// Mean over the Fbar ages of the landed F at age, the sum over fleets of fp(b,g,a,y).
double fbar_landed(const RunContext& ctx, int b, int y, const FbarAges& ages);

// Weight discarded by every fleet of box b in year index y: the catch equation of the yield
// with each fleet's discarded F and the fleet's weights (its discard weights where the run has
// them, ctx.advice.discard_w). A fleet's discarded F is its whole F
// less its landed F; its whole F is its share f*cp/c of the total F in the assessment years,
// its apical F times its selectivity in the projection years.
double discarded_weight(const RunContext& ctx, int b, int y);

}  // namespace hake
