// The instruction reference as Markdown.
#pragma once

#include <string>

#include "reference.h"

namespace velk::instref {

std::string RenderMarkdown(const Reference& reference);

}  // namespace velk::instref
