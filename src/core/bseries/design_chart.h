// The design diagram of a propeller selection as one SVG document, two panels side by side:
// the chosen member's open-water diagram (KT, 10KQ and eta0 against J, the design point marked)
// and the efficiency of the members scanned against their pitch ratio, the part the cavitation
// check admits shaded. The same design always gives the same bytes.
#pragma once

#include <string>

#include "core/bseries/design.h"

namespace korv::bseries {

struct DesignChartTexts {
    std::string title;     // the deck's first heading line, raw bytes (may hold anything)
    std::string subtitle;  // what was given and chosen, one line, raw bytes
};

// The diagram of a design that designPropeller made with these options. The open-water curves
// carry the Reynolds correction at the chosen member's Rn wherever the design applied it, so
// that the design point lies on them. The calling thread's arithmetic must be set up as for
// the design.
std::string renderDesignChart(const DesignChartTexts& texts, const Design& design,
                              const DesignOptions& options);

}  // namespace korv::bseries
