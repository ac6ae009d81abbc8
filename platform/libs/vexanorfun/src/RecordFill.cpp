/*
 * Fills fixed-size records from catalogue entries, update offers and local programs. Each function
 * zeroes its whole record before setting fields, so a reused record keeps nothing from earlier and
 * an unset field reads as zero. Update and InstalledCatalogue fill their nested record through
 * Soft, so the URL rule there holds for them too.
 */
#include "RecordFill.h"

#include "Catalogue.h"
#include "TextUtil.h"

#include <cstring>
#include <iterator>

using VexanorFunText::CopyToField;

namespace RecordFill {

void Soft(SoftInfo& info, const CatalogueSoft& soft, const std::wstring& serverRoot) {
    std::memset(&info, 0, sizeof(info));
    info.recordWord = soft.recordWord;
    info.scoreTimes10 = soft.scoreTimes10;
    info.flags = soft.flags;
    info.softId = soft.id;
    info.size = soft.size;
    info.releaseTime = soft.releaseTime;
    CopyToField(info.name, std::size(info.name), soft.name);
    // The parts are joined as they are, with no slash added between them. A result exactly as long
    // as the array already counts as too long, since the terminator needs a place.
    std::wstring url = serverRoot + soft.url;
    // A cut URL would name the wrong file; the relative one at least keeps the file name.
    if (url.size() >= std::size(info.downloadUrl)) url = soft.url;
    CopyToField(info.downloadUrl, std::size(info.downloadUrl), url);
    CopyToField(info.description, std::size(info.description), soft.description);
    CopyToField(info.iconPath, std::size(info.iconPath), soft.icon);
}

void Update(UpdateSoftInfo& entry, const CatalogueSoft& soft, const UpdateOffer& offer, const std::wstring& serverRoot) {
    std::memset(&entry, 0, sizeof(entry));
    Soft(entry.soft, soft, serverRoot);
    // Must follow Soft, which clears the nested record and assigns its flags: catalogue flags of 3
    // become 7 here.
    if (offer.official) entry.soft.flags |= 4;
    CopyToField(entry.newVersion, std::size(entry.newVersion), offer.version);
    CopyToField(entry.whatsNew, std::size(entry.whatsNew), offer.whatsNew);
}

void InstalledCatalogue(InstalledSoftInfo& entry, const CatalogueSoft& soft, bool offersUpdate,
                        const std::wstring& serverRoot) {
    std::memset(&entry, 0, sizeof(entry));
    entry.softId = soft.id;
    entry.flags = offersUpdate ? (kSoftInstalled | kSoftNewerVersion) : kSoftInstalled;
    CopyToField(entry.name, std::size(entry.name), soft.name);
    CopyToField(entry.text, std::size(entry.text), soft.installedText.empty() ? soft.description : soft.installedText);
    CopyToField(entry.iconPath, std::size(entry.iconPath), soft.icon);
    // Clears and fills the nested record alone, so the fields set above stay.
    Soft(entry.soft, soft, serverRoot);
}

// The nested soft record stays all zero, so its URL is empty.
void InstalledLocal(InstalledSoftInfo& entry, const LocalProgram& local) {
    std::memset(&entry, 0, sizeof(entry));
    entry.softId = local.id;
    entry.flags = local.flags;
    CopyToField(entry.name, std::size(entry.name), local.name);
    CopyToField(entry.text, std::size(entry.text), local.text);
    CopyToField(entry.iconPath, std::size(entry.iconPath), local.icon);
}

void Category(SoftCategory& entry, int id, const std::wstring& name, int count) {
    std::memset(&entry, 0, sizeof(entry));
    entry.categoryId = id;
    entry.softCount = count;
    entry.secondCount = count;
    CopyToField(entry.name, std::size(entry.name), name);
}

}  // namespace RecordFill
