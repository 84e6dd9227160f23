#include "core/sweep/chart_inputs.h"

#include <algorithm>

#include "core/sweep/table.h"

namespace korv::sweep {

std::vector<std::string> fixedInputItems(const DesignInputs& deck, const std::vector<Axis>& axes) {
    // G is left out: it is the same on every deck a designer writes.
    constexpr Input kShown[] = {Input::Vs, Input::Pe, Input::Z,  Input::D,  Input::N,   Input::w,
                                Input::t,  Input::Ds, Input::Pa, Input::Pv, Input::RHO, Input::k};
    std::vector<std::string> items;
    for (Input input : kShown) {
        if (std::any_of(axes.begin(), axes.end(),
                        [&](const Axis& axis) { return axis.input() == input; })) {
            continue;
        }
        const InputQuantity& q = quantityOf(input);
        std::string item = std::string(q.name) + " = ";
        appendInputText(item, deck, input);
        if (!q.unit.empty()) {
            item += ' ';
            item += q.unit == "kg/m3" ? std::string("kg/m\xC2\xB3") : std::string(q.unit);
        }
        items.push_back(std::move(item));
    }
    return items;
}

ChartPoint chartPoint(const DesignInputs& inputs, Input x, std::size_t curve,
                      const Calculation& calculation, std::size_t deck) {
    ChartPoint point{inputAsDouble(inputs, x), curve, std::nullopt, std::nullopt, deck};
    const CavitationResults& r = calculation.results;
    const auto done = [&](ResultLine line) {
        return calculation.linesDone > static_cast<std::size_t>(line);
    };
    if (done(ResultLine::AeAoKeller)) {
        point.aeao = r.AeAoKeller;
    }
    if (done(ResultLine::Ap)) {
        point.ap = r.Ap;
    }
    if (done(ResultLine::Ao)) {
        point.ao = r.Ao;
    }
    if (done(ResultLine::PD)) {
        point.pd = r.PD;
    }
    return point;
}

ChartPoint deckPoint(const DesignInputs& deck, Input x) {
    return chartPoint(deck, x, 0, calculate(deck), 0);
}

}  // namespace korv::sweep
