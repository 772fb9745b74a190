// A front end as main sees it: the platform's Host, opened with the input
// script and the screenshot of the command line, telling afterwards whether
// that screenshot was saved. Every front end offers an Open with the
// signature of OpenFrontEnd.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "frontend/common/input_script.h"
#include "platform/emulated_pc.h"
#include "platform/host.h"

namespace frontend {

class FrontEnd : public platform::Host {
 public:
  virtual bool ScreenshotSaved() const = 0;
};

// Opens the front end on `pc`, or returns nullptr with `error` saying why.
using OpenFrontEnd = std::unique_ptr<FrontEnd> (*)(platform::EmulatedPc& pc,
                                                   std::optional<Script> script,
                                                   std::optional<std::filesystem::path> screenshot,
                                                   std::string& error);

}  // namespace frontend
