#pragma once
// The entity classes the typed tests run over.
#include <gtest/gtest.h>

#include "data/Entity_CardLevel.h"
#include "data/Entity_CustomField.h"
#include "data/Entity_Department.h"
#include "data/Entity_Domain.h"
#include "data/Entity_ExchangGift.h"
#include "data/Entity_Meeting.h"
#include "data/Entity_Operator.h"
#include "data/Entity_OperatorClass.h"
#include "data/Entity_Role.h"

using AllRecordTypes = ::testing::Types<TOperator, TDomain, TCardLevel, TCustomField, TDepartment, TOperatorClass,
                                        TRole, TExchangGift, TMeeting>;
// The classes that have a list class.
using ListedRecordTypes = ::testing::Types<TOperator, TCardLevel, TCustomField, TDepartment, TExchangGift, TMeeting>;
