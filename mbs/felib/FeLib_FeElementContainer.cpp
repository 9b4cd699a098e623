/*
 * Deletes in its destructor the elements handed to addElement, so each must come from new and be
 * added only once.
 */
#include "FeLib_FeElementContainer.h"

FeLib_FeElementContainer::FeLib_FeElementContainer(unsigned capacity) {
  elements.reserve(capacity);
}

FeLib_FeElementContainer::~FeLib_FeElementContainer() {
  for (FeLib_FeElement* element : elements) delete element;
}

void FeLib_FeElementContainer::addElement(FeLib_FeElement* element) {
  if (element) elements.push_back(element);
}
