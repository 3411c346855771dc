#pragma once
// The data-table store: tables by row type and optional name, filled from
// table assets read asynchronously through the resource loader. The outcome of
// every read arrives on the event bus (queued) as LoadDataTableSuccessEventArgs
// or LoadDataTableFailureEventArgs, carrying the user data of the request.

#include "engine/core/Object.h"
#include "framework/core/FrameworkComponent.h"
#include "framework/core/UserData.h"
#include "framework/data_table/DataTable.h"
#include "framework/event/GameEvent.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Framework {

class EventComponent;
class ResourceComponent;

class LoadDataTableSuccessEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.LoadDataTableSuccessEventArgs")
public:
    LoadDataTableSuccessEventArgs(std::string dataTableAssetName, float duration,
                                  Framework::UserData userData)
        : dataTableAssetName_(std::move(dataTableAssetName)),
          duration_(duration),
          userData_(std::move(userData)) {}
    const std::string& DataTableAssetName() const { return dataTableAssetName_; }
    float Duration() const { return duration_; }
    const Framework::UserData& GetUserData() const { return userData_; }

private:
    std::string dataTableAssetName_;
    float duration_;
    Framework::UserData userData_;
};

class LoadDataTableFailureEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.LoadDataTableFailureEventArgs")
public:
    LoadDataTableFailureEventArgs(std::string dataTableAssetName, std::string errorMessage,
                                  Framework::UserData userData)
        : dataTableAssetName_(std::move(dataTableAssetName)),
          errorMessage_(std::move(errorMessage)),
          userData_(std::move(userData)) {}
    const std::string& DataTableAssetName() const { return dataTableAssetName_; }
    const std::string& ErrorMessage() const { return errorMessage_; }
    const Framework::UserData& GetUserData() const { return userData_; }

private:
    std::string dataTableAssetName_;
    std::string errorMessage_;
    Framework::UserData userData_;
};

// Turns a loaded table asset into rows; answers false when the read fails.
using DataTableParser =
    std::function<bool(DataTableBase& table, std::string_view dataTableAssetName,
                       std::string_view data, const UserData& userData)>;

class DataTableComponent final : public FrameworkComponent {
public:
    DataTableComponent();
    ~DataTableComponent() override;

    void OnDestroy() override;

    std::size_t Count() const { return tables_.size(); }

    template <class T>
    bool HasDataTable(std::string_view name = {}) const {
        return FindDataTable(typeid(T), name) != nullptr;
    }
    template <class T>
    DataTable<T>* GetDataTable(std::string_view name = {}) const {
        return static_cast<DataTable<T>*>(FindDataTable(typeid(T), name));
    }
    // A new empty table; none, with a warning, when one of that type and name exists.
    template <class T>
    DataTable<T>* CreateDataTable(std::string_view name = {},
                                  std::string rowTypeName = typeid(T).name()) {
        if (!CanCreate(typeid(T), rowTypeName, name))
            return nullptr;
        auto table = std::make_unique<DataTable<T>>(std::string(name), std::move(rowTypeName));
        return static_cast<DataTable<T>*>(&Adopt(std::move(table)));
    }
    template <class T>
    bool DestroyDataTable(std::string_view name = {}) {
        return DestroyDataTable(typeid(T), name);
    }

    DataTableBase* FindDataTable(std::type_index rowType, std::string_view name) const;
    bool DestroyDataTable(std::type_index rowType, std::string_view name);
    std::vector<DataTableBase*> GetAllDataTables() const;

    // Starts the asynchronous read of a table asset into `table` (a table of
    // this store). A ".bytes" asset is read as byte-encoded, any other as text.
    void ReadData(DataTableBase& table, std::string dataTableAssetName, int priority,
                  UserData userData = {});

    // The hook that turns assets into rows; none restores the default reader.
    void SetDataTableParser(DataTableParser parser);

    // The services reads go through; when not set, the ones in the framework's
    // component registry.
    void SetResourceComponent(ResourceComponent* resource);
    void SetEventComponent(EventComponent* events);

private:
    bool CanCreate(std::type_index rowType, std::string_view rowTypeName,
                   std::string_view name) const;
    DataTableBase& Adopt(std::unique_ptr<DataTableBase> table);
    DataTableBase* FindBySerial(std::uint64_t serial) const;
    void OnAssetLoaded(std::uint64_t serial, const std::string& assetName, std::string_view data,
                       float duration, const UserData& userData);
    void Succeed(const std::string& assetName, float duration, const UserData& userData);
    void Fail(const std::string& assetName, std::string errorMessage, const UserData& userData);
    ResourceComponent* Resource() const;
    EventComponent* Events() const;

    std::vector<std::unique_ptr<DataTableBase>> tables_;
    DataTableParser parser_;
    Engine::Ref<ResourceComponent> resource_;
    Engine::Ref<EventComponent> events_;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace Framework
