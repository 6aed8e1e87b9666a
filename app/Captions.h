#pragma once
// Which control of the main window shows which MainStrings line. Start-up step 10 captions the
// controls of MainCaptionLines (of any kind: buttons, labels, group boxes, pages), step 12 the
// labels of the item details in DetailLabelLines; a control named twice shows the line set
// last.
#include <string>
#include <vector>

namespace gw {

struct TCaptionLine {
    int line;             // the MainStrings line
    std::string control;  // the control's objectName
};

// Step 10, in the order the captions are set.
const std::vector<TCaptionLine>& MainCaptionLines();
// Step 12, in the order the captions are set.
const std::vector<TCaptionLine>& DetailLabelLines();

}  // namespace gw
