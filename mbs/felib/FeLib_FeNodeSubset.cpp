/*
 * Hands the node pointers to the base list and adds only the name.
 */
#include "FeLib_FeNodeSubset.h"

FeLib_FeNodeSubset::FeLib_FeNodeSubset(const FeLib_FeNodeList& list, const std::string& name)
    : FeLib_FeNodeList(list), subsetName(name) {}

FeLib_FeNodeSubset::FeLib_FeNodeSubset(const std::string& name)
    : FeLib_FeNodeList(0), subsetName(name) {}
