#include "render/xml_check.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <new>

namespace {

struct FreeParser {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

}  // namespace

std::optional<XmlFault> firstXmlFault(std::string_view document) {
    // No handlers: the parser only checks, and reads no external entity or DTD.
    const std::unique_ptr<XML_ParserStruct, FreeParser> parser(XML_ParserCreate("UTF-8"));
    if (!parser)
        throw std::bad_alloc();
    // Fed in parts, which expat copies into a buffer of its own: the document whole would be
    // held twice, and its length may not fit the int that expat takes.
    constexpr std::size_t part = 1 << 16;
    for (std::size_t at = 0;; at += part) {
        const std::string_view piece = document.substr(std::min(at, document.size()), part);
        const bool isLast = at + part >= document.size();
        if (XML_Parse(parser.get(), piece.data(), static_cast<int>(piece.size()), isLast) ==
            XML_STATUS_ERROR)
            return XmlFault{static_cast<long>(XML_GetCurrentLineNumber(parser.get())),
                            static_cast<long>(XML_GetCurrentColumnNumber(parser.get())),
                            static_cast<std::size_t>(XML_GetCurrentByteIndex(parser.get())),
                            XML_ErrorString(XML_GetErrorCode(parser.get()))};
        if (isLast)
            return std::nullopt;
    }
}
