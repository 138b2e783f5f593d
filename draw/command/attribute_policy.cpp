#include "command/attribute_policy.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "command/failure.h"
#include "command/options.h"
#include "render/xml_check.h"

namespace {

// Whether an attribute names a link: URL and href, and their kinds for an edge's head, tail and
// labels (headURL, labelhref and so on).
bool isLink(const std::string& name) {
    const auto endsWith = [&](const std::string& ending) {
        return name.size() >= ending.size() &&
               name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
    };
    return endsWith("URL") || endsWith("href");
}

// A link a reader can follow without running anything: a web or mail address, or a path
// relative to the picture, which has no scheme before its first /, ? or #. A path from the root
// is not relative: opened from disk it names the reader's own files (/etc/passwd), and one from
// two slashes another host (//host/x).
bool isHarmlessLink(const std::string& link) {
    if (link.compare(0, 1, "/") == 0)
        return false;
    const std::size_t end = link.find_first_of(":/?#");
    if (end == std::string::npos || link[end] != ':')
        return true;
    std::string scheme = link.substr(0, end);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

// The length of the UTF-8 sequence that `lead` begins, and the range its second byte must lie
// in, which leaves out overlong forms, surrogates and code points past U+10FFFF; length 0 for a
// byte that begins none.
struct Utf8Lead {
    std::size_t length;
    int lowestSecond;
    int highestSecond;
};
Utf8Lead utf8Lead(unsigned char lead) {
    if (lead < 0x80)
        return {1, 0, 0};
    if (lead >= 0xc2 && lead <= 0xdf)
        return {2, 0x80, 0xbf};
    if (lead >= 0xe0 && lead <= 0xef)
        return {3, lead == 0xe0 ? 0xa0 : 0x80, lead == 0xed ? 0x9f : 0xbf};
    if (lead >= 0xf0 && lead <= 0xf4)
        return {4, lead == 0xf0 ? 0x90 : 0x80, lead == 0xf4 ? 0x8f : 0xbf};
    return {0, 0, 0};
}

// Whether `text` is UTF-8 without control characters: what an XML body can hold as it stands.
bool isPrintableUtf8(const std::string& text) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Lead lead = utf8Lead(byteAt(i));
        const bool isControl = byteAt(i) < 0x20 || byteAt(i) == 0x7f;
        if (lead.length == 0 || i + lead.length > text.size() || isControl)
            return false;
        const int second = lead.length > 1 ? byteAt(i + 1) : 0;
        if (lead.length > 1 && (second < lead.lowestSecond || second > lead.highestSecond))
            return false;
        for (std::size_t k = 2; k < lead.length; ++k)
            if ((byteAt(i + k) & 0xc0) != 0x80)
                return false;
        i += lead.length;
    }
    return true;
}

// The attributes whose files or addresses a picture in SVG, or the page, would read or fetch
// when it is opened, so that it would no longer stand alone.
bool isOutsideReference(const std::string& name) {
    return name == "image" || name == "shapefile" || name == "imagepath" || name == "stylesheet";
}

// The options of `attributes` whose values hold the character at `at` in `svg`, where it stopped
// being well-formed: the ones Graphviz must have copied it from.
std::vector<std::string> optionsHolding(const std::string& svg, std::size_t at,
                                        const std::vector<UserAttribute>& attributes) {
    const std::size_t length =
        at < svg.size() ? std::max<std::size_t>(1, utf8Lead(svg[at]).length) : 0;
    const std::string character = svg.substr(std::min(at, svg.size()), length);
    std::vector<std::string> holding;
    for (const UserAttribute& attribute : attributes)
        if (!character.empty() && attribute.value.find(character) != std::string::npos)
            holding.push_back(optionOf(attribute));
    return holding;
}

}  // namespace

void refuseUnsafeValuesIn(const std::vector<UserAttribute>& attributes, Format format) {
    const bool isMarkup = infoOf(format).isMarkup;
    if (!isMarkup && format != Format::pdf)
        return;
    const std::string where = isMarkup ? " in SVG or the page" : " in PDF";
    for (const UserAttribute& attribute : attributes) {
        if (isLink(attribute.name) && attribute.value.find('\\') != std::string::npos)
            throw Failure(optionOf(attribute) + " cannot hold a Graphviz escape such as \\N or " +
                          "\\L" + where + ", where it would expand into an unchecked link");
        if (isLink(attribute.name) && !isHarmlessLink(attribute.value))
            throw Failure(optionOf(attribute) +
                          " must be an http, https or mailto address or a relative path" + where);
        if (!isMarkup)
            continue;
        if (attribute.value.find_first_of("<>\"&") != std::string::npos)
            throw Failure(optionOf(attribute) +
                          " cannot hold <, >, \" or & in SVG or the page, whose "
                          "markup would take it for its own");
        if (!isPrintableUtf8(attribute.value))
            throw Failure(optionOf(attribute) +
                          " cannot hold control characters or bytes that are not UTF-8 in SVG or "
                          "the page, which would not be well-formed");
        if (isOutsideReference(attribute.name))
            throw Failure(optionOf(attribute) +
                          " would make the picture read a file from outside it in SVG or the page");
        if (attribute.name == "id" && format == Format::html)
            throw Failure(optionOf(attribute) +
                          " cannot be set on the page, whose script finds its own parts by id");
    }
}

void refuseIllFormed(const std::string& svg, const std::vector<UserAttribute>& attributes) {
    const std::optional<XmlFault> fault = firstXmlFault(svg);
    if (!fault)
        return;
    std::string options;
    for (const std::string& option : optionsHolding(svg, fault->byteIndex, attributes))
        options += (options.empty() ? "" : " and ") + option;
    const std::string who = options.empty() ? "Graphviz wrote" : options + " gave";
    const std::string parserSaid = " (expat: " + fault->what + "); nothing written";
    throw Failure(who + " an SVG that is not well-formed XML, which no browser would show" +
                  parserSaid);
}
