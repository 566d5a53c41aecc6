// The panel window's session on the bench, opened on a file as a builder
// opens one, for the tests that drive it through its public calls.
#pragma once

#include <filesystem>
#include <string>

#include "bench/panel_host.h"
#include "panel/session/window_session.h"
#include "test_support.h"

namespace testing_support {

using Session = panel::WindowSession<bench::PanelHost, bench::BatchHost, bench::PanelHost>;

// The window on a panel file, its log kept.
struct Window {
    std::string log;
    bench::PanelHost host{&log};
    Session s{host, host};

    explicit Window(const std::filesystem::path& cfg) {
        const std::string text = readFile(cfg);
        EXPECT_TRUE(s.open(cfg.string().c_str(), nullptr, text.data(), text.size())) << s.failure();
    }
};

}  // namespace testing_support
