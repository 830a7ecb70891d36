// SPDX-License-Identifier: MIT
// A large dialog for the memory test and the dialog benchmark: one DIALOG CREATE line
// with a style, a popup menu and 200 controls, cycling through the first kinds of
// element in the order below.
#pragma once

#include <string>

// Builds the whole dialog as a single command line, appending one element for each k from 0 to 199
// and choosing its kind by k % kinds. Each name ends in k, which keeps names unique. The style
// comes before the buttons and edits that refer to it.
inline std::string TwoHundredElements(const std::string& title, const std::string& popupItems,
                                      int kinds) {
    std::string line = "DIALOG CREATE," + title +
                       ",10,10,800,600,STYLE(S1;Arial;9;B;WHITE;DKBLUE),POPUP(" + popupItems + ")";
    for (int k = 0; k < 200; ++k) {
        const std::string n = std::to_string(k);
        // Twenty columns 25 apart and rows 70 apart: k = 47 is column 7, row 2, giving ;185;150.
        const std::string at =
            ";" + std::to_string(10 + (k % 20) * 25) + ";" + std::to_string(10 + (k / 20) * 70);
        // kinds must be 1 to 11: zero would divide by zero, and above 11 some k match no case and
        // add no element.
        switch (k % kinds) {
            case 0:
                line += ",BUTTON(B" + n + at + ";60;22;Press " + n + ";S1)";
                break;
            case 1:
                line += ",EDIT(E" + n + at + ";60;20;text " + n + ";S1;EXIT)";
                break;
            case 2:
                line += ",TEXT(T" + n + at + ";;;label " + n + ")";
                break;
            case 3:
                line += ",CHECK(C" + n + at + ";60;20;check;1;CLICK)";
                break;
            case 4:
                line += ",PROGRESS(P" + n + at + ";60;20;" + n + ")";
                break;
            case 5:
                line += ",LIST(L" + n + at + ";60;40;SORTED;CLICK)";
                break;
            case 6:
                line += ",RADIO(R" + n + at + ";60;60;Pick;a|b|c;b;CLICK)";
                break;
            case 7:
                line += ",COMBO(Co" + n + at + ";60;20;combo;SORTED;CLICK;EXIT)";
                break;
            case 8:
                line += ",BITMAP(Bm" + n + at + ";20;20;missing.png;CLICK)";
                break;
            case 9:
                line += ",STATUS(St" + n + ";status " + n + ")";
                break;
            case 10:
                line += ",TASKICON(Ti" + n + ";;tip " + n + ")";
                break;
        }
    }
    return line;
}
