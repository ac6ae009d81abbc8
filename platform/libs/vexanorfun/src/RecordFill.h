// Filling the wire records of the contract from the catalogue and the library's state.
#pragma once

#include "VexanorFun.h"

#include <string>

struct CatalogueSoft;
struct LocalProgram;
struct UpdateOffer;

namespace RecordFill {

// The download URL is the content server's root followed by the catalogue's relative URL.
void Soft(SoftInfo& info, const CatalogueSoft& soft, const std::wstring& serverRoot);
void Update(UpdateSoftInfo& entry, const CatalogueSoft& soft, const UpdateOffer& offer, const std::wstring& serverRoot);
void InstalledCatalogue(InstalledSoftInfo& entry, const CatalogueSoft& soft, bool offersUpdate,
                        const std::wstring& serverRoot);
void InstalledLocal(InstalledSoftInfo& entry, const LocalProgram& local);
void Category(SoftCategory& entry, int id, const std::wstring& name, int count);

}  // namespace RecordFill
