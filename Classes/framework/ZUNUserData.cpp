#include "framework/ZUNUserData.h"

ZUNUserData* ZUNUserData::_userData = nullptr;

ZUNUserData* ZUNUserData::getInstance() {
    if (!_userData)
        _userData = new ZUNUserData();
    return _userData;
}

ZUNUserData::ZUNUserData() {
    reload();
}

void ZUNUserData::reload() {
    _data.clear();
    _data.setDataFormat(ZUNLocalData::kFormatDes);
    _data.setFileName("ZUNUserData.txt");
    if (_data.getVersion() == 0) {
        // A record without a version gets version 0 written at once.
        _data.setVersion(0);
        _data.save();
    }
}

int ZUNUserData::getIntForKey(const std::string& key, int defaultValue) const {
    return _data.getIntForKey(key, defaultValue);
}

void ZUNUserData::setIntForKey(const std::string& key, int value, bool encrypt) {
    _data.setIntForKey(key, value, encrypt);
    _data.setIsDirty(true);
}

std::string ZUNUserData::getStringForKey(const std::string& key, bool decrypt) const {
    return _data.getStringForKey(key, decrypt);
}

void ZUNUserData::setStringForKey(const std::string& key, const std::string& value, bool encrypt) {
    _data.setStringForKey(key, value, encrypt);
    _data.setIsDirty(true);
}

std::vector<int> ZUNUserData::getIntVectorForKey(const std::string& key) const {
    return _data.getIntVectorForKey(key);
}

void ZUNUserData::setIntVectorForKey(const std::string& key, const std::vector<int>& value,
                                     bool encrypt) {
    _data.setIntVectorForKey(key, value, encrypt);
    _data.setIsDirty(true);
}

bool ZUNUserData::save() {
    return _data.save();
}
