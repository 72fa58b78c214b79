// Reading back an xlsx workbook just written, before it goes to the user's file. The library
// that writes xlsx assembles every part in temporary files of its own and does not notice when
// a write to one of them fails (a full disk, a file-size limit): it then zips what reached the
// disk and reports success. This check tells such a workbook from a whole one, so that the
// save fails and the old file stays.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorex {

// True when `bytes` is a zip container that opens, whose content types part, package
// relationships and every part the content types name read whole (checksums right), the XML
// ones well-formed to their end, and whose part `sheetPart` holds at least `cells` cell
// elements ("c"), the cells the writer handed over. False otherwise. Memory running out is
// thrown on (std::bad_alloc) to the writer, which reports it as the lack of memory it is.
bool XlsxIsWhole(std::string_view bytes, std::string_view sheetPart, std::size_t cells);

}  // namespace quorex
