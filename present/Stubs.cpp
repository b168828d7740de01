// Placeholder until the presenter lands; replaced by the real files.
#include "present/Presenter.h"
int16_t tpRecursing;
const uint8_t* backgroundImage;
size_t backgroundLength;
uint16_t ParseHexDigits(const char*, int) { return 0; }
void IndexPages(PresenterInfo& info) { info.numPages = 0; }
int16_t TextPresenter(const PresenterInfo&, int) { return 0; }
void ShowBackground() {}
void FlushKeyboard() {}
