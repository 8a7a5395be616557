#pragma once

#include "quest/quest_lst.h"

class TListBox;
class TTreeView;

// Rebuilds the entry list from the chain: filter 0 free entries, 1 filed entries, 2 both.
void FillEntryList(const GQuestLst& book, TListBox* list, ListFilter filter);

// Rebuilds the quest tree from the chain: every group, and the quests (with their filed
// entries) that the filter shows: 0 current, 1 completed, 2 all. Sets Node on every record
// and opens or closes each branch by the record's Expanded.
void FillQuestTree(const GQuestLst& book, TTreeView* tree, ListFilter filter);

// The record a view's node stands for.
GQuestRec* RecordOf(const TTreeNode* node);
