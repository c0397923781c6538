// The accessible interface of the IDE's editors. The component's own
// interface follows the caret by counting the characters from the start of
// the document at every change of the view, a cost that grows with the
// caret's offset in a long file; Qt asks widgets for their interfaces (on
// focus and state changes) even when no assistive client listens. So while
// none is active, an editor gets the plain widget interface; when one
// becomes active, those plain interfaces are dropped, and the next request
// gets the component's, which screen readers need.
#pragma once

// Installs the interface factory and the activation observer, once; the
// component's base class must have installed its factory before.
void installEditorAccessibility();
