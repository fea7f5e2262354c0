/*
 * Checks SVG text with regular expressions, without parsing it as XML, and collects a message for
 * each finding. Unsupported tags are looked for first, then the root's size and viewBox, then the
 * gradients. A missing root ends the check early; the other findings add up, so one call can
 * report several.
 */
#pragma once

#include <cmath>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace svgpreview {

// Returns one line per problem found in the SVG text.
inline std::vector<std::string> CheckSvg(const std::string& text) {
    std::vector<std::string> problems;
    static const char* Unsupported[] = {"text", "tspan", "filter", "clipPath", "mask", "pattern",
                                        "use", "style", "image", "foreignObject", "symbol"};
    for (const char* tag : Unsupported) {
        // The character after the name keeps "text" from matching a longer tag such as textPath. A
        // tag is reported once, however often it occurs.
        std::regex open(std::string("<") + tag + "[\\s>/]");
        if (std::regex_search(text, open)) problems.push_back(std::string("uses <") + tag + ">, which is not rendered");
    }

    std::smatch root;
    if (!std::regex_search(text, root, std::regex("<svg\\b[^>]*>"))) {
        problems.push_back("has no <svg> root");
        return problems;
    }
    const std::string head = root.str();
    // Looks only inside the root tag. The space required before the name keeps "width" from
    // matching the end of "stroke-width".
    auto attr = [&head](const char* name, std::string& value) {
        std::smatch m;
        if (!std::regex_search(head, m, std::regex(std::string("\\s") + name + "=\"([^\"]*)\""))) return false;
        value = m[1];
        return true;
    };
    std::string viewBox, width, height;
    bool hasViewBox = attr("viewBox", viewBox);
    bool hasSize = attr("width", width) && attr("height", height);
    if (!hasViewBox) problems.push_back("root has no viewBox");
    if (!hasSize) problems.push_back("root has no width and height");
    if (hasViewBox && hasSize) {
        std::istringstream in(viewBox);
        double vx = 0, vy = 0, vw = 0, vh = 0;
        // atof reads the leading number, so "100px" gives 100; text without a number gives 0 and
        // is reported below.
        double w = std::atof(width.c_str()), h = std::atof(height.c_str());
        if (!(in >> vx >> vy >> vw >> vh) || vw <= 0 || vh <= 0 || w <= 0 || h <= 0) {
            problems.push_back("root viewBox or size is not a positive number");
        } else if (std::fabs(w / h - vw / vh) > 0.01) {
            // A 200 by 100 root over a 100 by 100 viewBox compares 2 with 1 and lands here, while
            // 33 by 100 over 1 by 3 is within the tolerance.
            problems.push_back("width/height aspect differs from the viewBox aspect");
        }
    }

    std::regex gradient("<(linearGradient|radialGradient)\\b[^>]*>");
    std::regex coord("\\s(x1|y1|x2|y2|cx|cy|r|fx|fy)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), gradient); it != std::sregex_iterator(); ++it) {
        // Kept in a named string because the inner iterator and its matches point into it.
        const std::string tag = it->str();
        // In user space plain numbers are meant as they stand, so these gradients need no
        // percentages.
        if (tag.find("userSpaceOnUse") != std::string::npos) continue;
        for (auto c = std::sregex_iterator(tag.begin(), tag.end(), coord); c != std::sregex_iterator(); ++c) {
            if ((*c)[2].str().find('%') == std::string::npos) {
                problems.push_back("bounding-box gradient with plain " + (*c)[1].str() + "=\"" + (*c)[2].str() +
                                   "\" renders flat; write it as a percentage");
                // One message per gradient is enough, even when several coordinates are plain.
                break;
            }
        }
    }
    return problems;
}

}  // namespace svgpreview
