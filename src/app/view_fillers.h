#pragma once

#include "app/list_filter.h"
#include "quest/quest_lst.h"

class TListBox;
class TTreeView;

// Rebuilds the entry list from the chain: the free entries, the filed ones, or both.
void FillEntryList(const GQuestLst& book, TListBox* list, ListFilter filter);

// Rebuilds the quest tree from the chain: every group, and the quests (with their filed
// entries) that the filter shows: the current ones, the completed ones, or all. Sets Node on every
// record and opens or closes each branch by the record's Expanded.
void FillQuestTree(const GQuestLst& book, TTreeView* tree, ListFilter filter);

// The record a view's node stands for.
GQuestRec* RecordOf(const TTreeNode* node);
