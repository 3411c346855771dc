/*
 * Looks up the engine's layer numbers by name once and hands out the stored results.
 */
#include "zidi/core/Constant.h"

#include "engine/scene/Layers.h"

namespace ZIDI::Constant::Layer {
namespace {

struct LayerIds {
    int defaultLayer = Engine::Layers::NameToLayer(DefaultLayerName);
    int uiLayer = Engine::Layers::NameToLayer(UILayerName);
    int targetableObjectLayer = Engine::Layers::NameToLayer(TargetableObjectLayerName);
};

// The first call to any accessor fixes all three ids for the process, so layers must be named
// before it.
const LayerIds& Ids() {
    static const LayerIds ids;
    return ids;
}

}  // namespace

int DefaultLayerId() {
    return Ids().defaultLayer;
}
int UILayerId() {
    return Ids().uiLayer;
}
int TargetableObjectLayerId() {
    return Ids().targetableObjectLayer;
}

}  // namespace ZIDI::Constant::Layer
