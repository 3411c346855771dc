/*
 * Owns the data tables in one vector, searched from front to back by row type and name, or by
 * serial. A read passes from ReadData through the resource loader to OnAssetLoaded, which runs the
 * parser and ends in Succeed or Fail; both report through the event component, or log a warning
 * when there is none. Between request and arrival only a reference to the store and the table's
 * serial are held, so the table is looked up again before anything is written to it. Tables are
 * handed out as borrowed pointers, valid until the table is destroyed or the store shuts down.
 */
#include "framework/data_table/DataTableComponent.h"

#include "framework/core/Log.h"
#include "framework/data_table/DataTableReader.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"

#include <algorithm>

namespace Framework {

DataTableComponent::DataTableComponent() = default;

DataTableComponent::~DataTableComponent() = default;

void DataTableComponent::OnDestroy() {
    tables_.clear();
    FrameworkComponent::OnDestroy();
}

// Both type and name must match exactly, so an empty name finds only the unnamed table. CanCreate
// runs this search before a table is made, which keeps each pair of type and name unique.
DataTableBase* DataTableComponent::FindDataTable(std::type_index rowType,
                                                 std::string_view name) const {
    for (const auto& table : tables_) {
        if (table->RowType() == rowType && table->Name() == name)
            return table.get();
    }
    return nullptr;
}

bool DataTableComponent::CanCreate(std::type_index rowType, std::string_view rowTypeName,
                                   std::string_view name) const {
    if (FindDataTable(rowType, name) == nullptr)
        return true;
    // With row type name "Item" and name "Boss" this logs "Item.Boss"; without a name, just
    // "Item", the same form as FullName.
    Log::Warning(
        "Already exist data table '{0}'.",
        name.empty() ? std::string(rowTypeName) : fmt::format("{0}.{1}", rowTypeName, name));
    return false;
}

// Takes ownership and stamps the table with its store and a serial. Serials count up from 1 and
// are not reused after a table is destroyed; a table made outside a store keeps 0. The vector may
// move its pointers as it grows, but the tables themselves stay put, so the returned reference
// stays valid.
DataTableBase& DataTableComponent::Adopt(std::unique_ptr<DataTableBase> table) {
    table->owner_ = this;
    table->serial_ = nextSerial_++;
    tables_.push_back(std::move(table));
    return *tables_.back();
}

bool DataTableComponent::DestroyDataTable(std::type_index rowType, std::string_view name) {
    const auto it = std::find_if(tables_.begin(), tables_.end(), [&](const auto& table) {
        return table->RowType() == rowType && table->Name() == name;
    });
    if (it == tables_.end())
        return false;
    // Frees the table, leaving earlier pointers to it dangling. A read still under way for it will
    // miss its serial and end in Fail.
    tables_.erase(it);
    return true;
}

std::vector<DataTableBase*> DataTableComponent::GetAllDataTables() const {
    std::vector<DataTableBase*> result;
    result.reserve(tables_.size());
    for (const auto& table : tables_)
        result.push_back(table.get());
    return result;
}

DataTableBase* DataTableComponent::FindBySerial(std::uint64_t serial) const {
    for (const auto& table : tables_) {
        if (table->Serial() == serial)
            return table.get();
    }
    return nullptr;
}

void DataTableComponent::SetDataTableParser(DataTableParser parser) {
    parser_ = std::move(parser);
}

void DataTableComponent::SetResourceComponent(ResourceComponent* resource) {
    resource_ = resource;
}

void DataTableComponent::SetEventComponent(EventComponent* events) {
    events_ = events;
}

ResourceComponent* DataTableComponent::Resource() const {
    // Looked up on each use, so a component that is registered later, or replaced, is picked up by
    // the next read.
    if (ResourceComponent* set = resource_.Get())
        return set;
    return Services::Find<ResourceComponent>();
}

EventComponent* DataTableComponent::Events() const {
    if (EventComponent* set = events_.Get())
        return set;
    return Services::Find<EventComponent>();
}

void DataTableComponent::ReadData(DataTableBase& table, std::string dataTableAssetName,
                                  int priority, UserData userData) {
    // Serials are unique only within one store. The first table of another store also has serial
    // 1, so accepting it here could load the asset into the wrong table.
    if (table.Owner() != this) {
        Fail(dataTableAssetName, "The data table does not belong to this data table store.",
             userData);
        return;
    }
    ResourceComponent* resource = Resource();
    if (resource == nullptr) {
        Fail(dataTableAssetName, "There is no resource component to load the data table asset.",
             userData);
        return;
    }
    // The store or the table may be gone by the time the asset arrives.
    const Engine::Ref<DataTableComponent> self(this);
    // A serial rather than the name: a table destroyed and created again under the same type and
    // name gets a new serial, so the old read cannot fill it.
    const std::uint64_t serial = table.Serial();
    LoadAssetCallbacks callbacks;
    callbacks.success = [self, serial](const std::string& assetName, const AssetPtr& asset,
                                       float duration, const UserData& data) {
        DataTableComponent* store = self.Get();
        if (store == nullptr)
            return;
        // The loader's success callback can still carry an empty asset; it counts as a failed
        // read.
        if (!asset) {
            Log::Warning("Data table asset '{0}' is invalid.", assetName);
            store->Fail(assetName, fmt::format("Data table asset '{0}' is invalid.", assetName),
                        data);
            return;
        }
        store->OnAssetLoaded(serial, assetName, asset->bytes, duration, data);
    };
    callbacks.failure = [self](const std::string& assetName, LoadResourceStatus /*status*/,
                               const std::string& errorMessage, const UserData& data) {
        if (DataTableComponent* store = self.Get())
            store->Fail(assetName, errorMessage, data);
    };
    resource->LoadAsset(std::move(dataTableAssetName), priority, std::move(callbacks),
                        std::move(userData));
}

void DataTableComponent::OnAssetLoaded(std::uint64_t serial, const std::string& assetName,
                                       std::string_view data, float duration,
                                       const UserData& userData) {
    DataTableBase* table = FindBySerial(serial);
    if (table == nullptr) {
        Fail(assetName, "The data table was destroyed before its asset loaded.", userData);
        return;
    }
    // A parser that has been set replaces the default reader entirely, including its choice
    // between text and bytes. A false answer only leads to the failure report; rows already added
    // are not removed here.
    const bool parsed = parser_ ? parser_(*table, assetName, data, userData)
                                : DataTableReader::Parse(*table, assetName, data, userData);
    if (!parsed) {
        Fail(assetName,
             fmt::format("Can not parse data table '{0}' from asset '{1}'.", table->FullName(),
                         assetName),
             userData);
        return;
    }
    Succeed(assetName, duration, userData);
}

void DataTableComponent::Succeed(const std::string& assetName, float duration,
                                 const UserData& userData) {
    if (EventComponent* events = Events()) {
        events->Fire<LoadDataTableSuccessEventArgs>(this, assetName, duration, userData);
    } else {
        Log::Warning("Data table '{0}' loaded, but there is no event component to tell.",
                     assetName);
    }
}

void DataTableComponent::Fail(const std::string& assetName, std::string errorMessage,
                              const UserData& userData) {
    if (EventComponent* events = Events()) {
        // The message is moved only in this branch, so the warning below can still print it.
        events->Fire<LoadDataTableFailureEventArgs>(this, assetName, std::move(errorMessage),
                                                    userData);
    } else {
        Log::Warning(
            "Data table '{0}' failed to load ({1}), and there is no event component to tell.",
            assetName, errorMessage);
    }
}

}  // namespace Framework
