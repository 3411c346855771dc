#pragma once
// The game's entry for adverts, with a master switch (`Open`) and a
// replaceable provider behind ADHelperBase. For now the component only
// answers whether a rewarded video is ready; the offline provider it starts
// with has none.

#include "framework/core/FrameworkComponent.h"

#include <memory>
#include <string>

namespace ZIDI {

class ADHelperBase {
public:
    virtual ~ADHelperBase() = default;
    virtual std::string Alias() const = 0;
    virtual void Init() = 0;
    virtual bool IsVideoReady() = 0;
};

// Talks to no advert provider: nothing is ever ready.
class OfflineADHelper final : public ADHelperBase {
public:
    std::string Alias() const override { return "Offline"; }
    void Init() override {}
    bool IsVideoReady() override { return false; }
};

class ADComponent final : public Framework::FrameworkComponent {
public:
    ADComponent();

    // Reads "Open" (false unless authored).
    void ReadFields(const Engine::DocumentNode& fields) override;

    bool Open = false;

    ADHelperBase& Helper() const { return *helper; }
    void SetHelper(std::unique_ptr<ADHelperBase> newHelper);

    // Sets the provider up when the service is open.
    void Init();
    // False whenever the service is closed.
    bool IsVideoReady();

private:
    std::unique_ptr<ADHelperBase> helper;
};

}  // namespace ZIDI
