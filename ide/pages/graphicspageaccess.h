// What the engine bridge asks of the Graphics page, which lives in a library
// above it: the bridge finds the page in the object registry by class name
// and casts it to this interface; without the page a graph is not shown.
// The calls run on the GUI thread.
#pragma once

class GraphicsContainer;
struct plotAnnotation;
struct qwtGraph;

class GraphicsPageAccess {
  public:
    virtual ~GraphicsPageAccess() = default;

    // addGraph and addCurves: 0 shown, 1 a record without curves, -1 a graph
    // the page does not take; addGraphAnnotation: 0 added, 1 not.
    virtual int addGraph(qwtGraph* graph) = 0;
    virtual int addCurves(qwtGraph* graph) = 0;
    virtual int addGraphAnnotation(plotAnnotation* annotation) = 0;
    virtual GraphicsContainer* newGraphContainer() = 0;
    // The similar-curve count of the active container.
    virtual int similarGraphCount(qwtGraph* graph) = 0;
};
