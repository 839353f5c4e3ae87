/*
 * Implements the untyped field table behind RecordDescription, where each field is a key, a byte
 * offset into the record and the ValueOps of its type. Fields are kept in the order of addField
 * calls, with a map from key to position. decodeInto walks the JSON members, then names every
 * missing required field in one error. encode, appendText and hash walk the fields in order, each
 * reaching its value by offset from the record pointer.
 */
#include "cli/tools/records/RecordDescription.hpp"

namespace cli::tools::records {

namespace {

// Offsets count bytes, so the pointer steps as unsigned char; the field's ops then read it as
// their own type.
void *at(void *record, std::size_t offset) { return static_cast<unsigned char *>(record) + offset; }
const void *at(const void *record, std::size_t offset) { return static_cast<const unsigned char *>(record) + offset; }

} // namespace

RecordTable::RecordTable(std::string name, std::string serialName, const void *defaults)
    : name_(std::move(name)), serialName_(std::move(serialName)), defaults_(defaults) {}

void RecordTable::addField(std::string key, std::size_t offset, const ValueOps &ops, FieldOptions options) {
  // emplace keeps the first position for a repeated key, so a second field with that key is
  // encoded but never decoded.
  index_.emplace(key, fields_.size());
  fields_.push_back(Field{std::move(key), offset, &ops, options});
}

std::vector<FieldInfo> RecordTable::fields() const {
  std::vector<FieldInfo> result;
  for (const Field &field : fields_) {
    result.push_back(FieldInfo{field.key, field.options.required, field.ops->nullable});
  }
  return result;
}

void RecordTable::decodeInto(void *record, const json::JsonElement &element, const DecodeContext &context) const {
  if (!element.isObject()) {
    throwUnexpectedElement(context.path, "JSON object", element);
  }
  // One flag per field position; a key repeated in the object is decoded again, and the later
  // value overwrites the earlier one.
  std::vector<bool> seen(fields_.size(), false);
  for (const auto &[key, value] : element.members()) {
    auto found = index_.find(key);
    if (found == index_.end()) {
      if (!context.settings.ignoreUnknownKeys) {
        throwUnknownKey(context.path, key, serialName_);
      }
      continue;
    }
    const Field &field = fields_[found->second];
    const DecodePath fieldPath(context.path, key);
    const DecodeContext fieldContext{context.settings, fieldPath};
    // A normaliser is not asked about null going into a nullable field: null simply means no value there.
    if (field.options.normaliser != nullptr && !(field.ops->nullable && value.isNull())) {
      field.ops->decode(at(record, field.offset), field.options.normaliser(value), fieldContext);
    } else {
      field.ops->decode(at(record, field.offset), value, fieldContext);
    }
    seen[found->second] = true;
  }
  std::vector<std::string> missing;
  for (std::size_t index = 0; index < fields_.size(); ++index) {
    if (fields_[index].options.required && !seen[index]) {
      missing.push_back(fields_[index].key);
    }
  }
  if (!missing.empty()) {
    throwMissingFields(context.path, serialName_, missing);
  }
}

json::JsonElement RecordTable::encode(const void *record, const JsonSettings &settings) const {
  json::JsonObject members;
  for (const Field &field : fields_) {
    const void *value = at(record, field.offset);
    // An optional field equal to the same field of the default record is left out unless the
    // settings encode defaults.
    if (!field.options.required && !settings.encodeDefaults && field.ops->equals(value, at(defaults_, field.offset))) {
      continue;
    }
    json::JsonElement encoded = field.ops->encode(value, settings);
    if (encoded.isNull() && !settings.explicitNulls) {
      continue;
    }
    members.set(field.key, std::move(encoded));
  }
  return json::JsonElement::makeObject(std::move(members));
}

void RecordTable::appendText(std::string &out, const void *record) const {
  out += name_;
  out += '(';
  for (std::size_t index = 0; index < fields_.size(); ++index) {
    if (index > 0) {
      out += ", ";
    }
    out += fields_[index].key;
    out += '=';
    fields_[index].ops->appendText(out, at(record, fields_[index].offset));
  }
  out += ')';
}

std::int32_t RecordTable::hash(const void *record) const {
  // As the header states, each step is 31 * h + field hash; two fields hashing 1 and 2 give 31 *
  // (31 * 0 + 1) + 2 = 33.
  std::int32_t result = 0;
  for (const Field &field : fields_) {
    result = combineHash(result, field.ops->hash(at(record, field.offset)));
  }
  return result;
}

} // namespace cli::tools::records
