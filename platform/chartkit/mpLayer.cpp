#include "mpLayer.h"

mpLayer::mpLayer() : m_font(wxFontInfo(9)), m_pen(*wxBLACK, 1, wxPENSTYLE_SOLID) {}
