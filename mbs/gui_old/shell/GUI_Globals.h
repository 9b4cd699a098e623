#pragma once

// The studio's long-lived objects, created once at start-up; null before and after.
class Talvero;
class VTK;
class DATABASE;
class TreeCtrl;
class Postprocessing;
class XYPlot;
class wxTextCtrl;
class wxWindow;

extern Talvero* gMainFrame;
extern VTK* gView;
extern DATABASE* gDatabase;
extern Postprocessing* gPostprocessingDialog;
extern XYPlot* gXYPlotFrame;
extern wxTextCtrl* gStatusOutput;
extern int gSizeNudge;

/// The main window as a plain window (null before start-up made it).
wxWindow* gMainFrameWindow();
