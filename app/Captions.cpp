/*
 * Holds two fixed tables that pair text line numbers with control names, one written out and one
 * generated by a loop. Each is built on the first call and then handed out by reference, so
 * callers share one list and its order. The order matters in the generated table, which names one
 * label twice.
 */
#include "app/Captions.h"

namespace gw {

const std::vector<TCaptionLine>& MainCaptionLines() {
    // SetCaptions looks each name up among the form's children and throws when one is missing, so
    // a control renamed elsewhere must be renamed here too. A line may repeat: 156 captions three
    // labels.
    static const std::vector<TCaptionLine> lines = {
        {6, "OpenButton"},
        {101, "ErrorLabel"},
        {111, "ZoomSheet"},
        {112, "ZoomLabel"},
        {113, "Zoom0RadioButton"},
        {114, "Zoom1RadioButton"},
        {115, "Zoom2RadioButton"},
        {131, "PaletteSheet"},
        {132, "AnzPalettenLabel"},
        {133, "LblSelectedColor"},
        {134, "LblColorUnderCursor"},
        {135, "TranspGroup"},
        {136, "clFuchsiaRadio"},
        {137, "clUserRadio"},
        {138, "clBlackRadio"},
        {140, "SavePalettes"},
        {151, "TabSheet13"},
        {152, "Zoom0Label37"},
        {153, "Zoom0Label38"},
        {154, "Zoom0Label39"},
        {155, "FormatLabel"},
        {156, "TotalSizeN"},
        {156, "TotalSizeS"},
        {156, "TotalSizeE"},
        {186, "CreateSheet"},
        {187, "PathGroupBox"},
        {188, "Zoom0Label"},
        {189, "Zoom1Label"},
        {190, "Zoom2Label"},
        {191, "ElementePfadLabel"},
        {192, "BGruppenPfadLabel"},
        {193, "ClutsPfadLabel"},
        {194, "ShadowPfadLabel"},
        {194, "ShadowPfadLabel1"},
        {194, "ShadowPfadLabel2"},
        {195, "EffektPfadLabel"},
        {195, "EffektPfadLabel1"},
        {195, "EffektPfadLabel2"},
        {196, "BSHPfadLabel"},
        {197, "AlphaPfadLabel1"},
        {197, "AlphaPfadLabel2"},
        {197, "AlphaPfadLabel3"},
        {198, "AutoCheck"},
        {200, "SaveGroupBox"},
        {201, "SaveAllBitmapsButton"},
        {203, "SaveSBitmapsButton"},
        {204, "SaveEBitmapsButton"},
        {205, "SaveBuildingsButton"},
        {206, "SaveShBuildingsButton"},
        {207, "AlphaCheck"},
        {211, "WriteNewButton"},
        {212, "DissectButton"},
        {221, "ViewSheet"},
        {230, "StrucLabel3a"},
        {230, "StrucLabel4a"},
        {230, "StrucLabel5a"},
        {230, "StrucLabel6a"},
        {233, "StrucLabel6b"},
        {234, "StrucLabel6c"},
        {331, "EffectsSheet"},
        {346, "ShadowSheet"},
        {347, "ShadowLabel"},
        {351, "BGruppenSheet"},
        {352, "ReadBGruppeButton"},
        {353, "SaveBGruppeButton"},
        {354, "SaveOrigBGruppeButton"},
        {355, "ResetBGruppeButton"},
        {360, "PioniereTab"},
        {361, "SiedlerTab"},
        {362, "BuergerTab"},
        {363, "KaufleuteTab"},
        {364, "AristokratenTab"},
        {365, "EinstellungenTab"},
        {366, "BedarfsTab"},
        {367, "InfrstrukturTab"},
    };
    return lines;
}

const std::vector<TCaptionLine>& DetailLabelLines() {
    static const std::vector<TCaptionLine> lines = [] {
        std::vector<TCaptionLine> v;
        // Labels prefix1 .. prefixN: the same line for all, or (step 1) consecutive lines.
        auto numbered = [&v](const char* prefix, int first, int last, int line, int step) {
            // Both ends count, and step is multiplied by the label's number, not by its position
            // in the run: a run with step 1 that starts at label 1 begins at line + 1.
            for (int i = first; i <= last; ++i)
                v.push_back({line + step * i, prefix + std::to_string(i)});
        };
        numbered("AdrLabel", 1, 13, 222, 0);
        numbered("StrucLabel", 1, 12, 223, 0);
        numbered("StrucLabel", 11, 11, 231, 0);
        numbered("StrucLabel", 13, 13, 232, 0);
        numbered("StrucLabel", 16, 17, 235, 0);
        numbered("HeadLabel", 1, 33, 240, 1);
        numbered("Prod3Label", 1, 32, 275, 1);
        return v;
    }();
    return lines;
}

}  // namespace gw
