// Draws every gauge picture into one folder, where the resource scripts find
// them, and the example panel's background.
#include <cstdio>
#include <exception>
#include <string>

namespace artwork {
void drawThrottlePictures(const std::string& dir);
void drawMixturePictures(const std::string& dir);
void drawSelectorPictures(const std::string& dir);
void drawExamplePanelBackground(const std::string& dir);
}  // namespace artwork

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gauge-artwork OUTPUT_FOLDER\n");
        return 2;
    }
    try {
        artwork::drawThrottlePictures(argv[1]);
        artwork::drawMixturePictures(argv[1]);
        artwork::drawSelectorPictures(argv[1]);
        artwork::drawExamplePanelBackground(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gauge-artwork: %s\n", e.what());
        return 1;
    }
    return 0;
}
