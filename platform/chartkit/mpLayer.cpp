/*
 * Gives each new layer a 10-point font and a solid black pen.
 */
#include "mpLayer.h"

mpLayer::mpLayer() : m_font(wxFontInfo(10)), m_pen(*wxBLACK, 1, wxPENSTYLE_SOLID) {}
